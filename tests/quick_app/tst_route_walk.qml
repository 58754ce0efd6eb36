import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// Every route of the application's route table, opened over the flight screen in English and in
// Chinese in a 1024 x 700 window: no translation key shows raw, no text of the page is cut, and
// the page's back control returns to the flight screen. A warning printed on the way fails the
// test (the harness counts every warning).
Item {
    id: shell
    width: 1024
    height: 700

    RouteNavigator {
        id: nav
        anchors.fill: parent
        router: Router
    }
    Toasts { anchors.fill: parent; z: 1000 }
    ConfirmDialogHost { anchors.fill: parent }

    TestCase {
        name: "RouteWalk"
        when: windowShown

        function initTestCase() {
            verify(AppSim.initApplication())
            Router.offAllNamed("/home")
            tryCompare(nav, "busy", false)
        }

        function cleanupTestCase() { Translator.setLocaleName("en_US") }

        function cleanup() {
            while (Router.depth > 1)
                Router.back()
            tryCompare(nav, "busy", false)
        }

        // The texts shown on a page: every visible text item below it (its header included).
        function shownTexts(item, out) {
            if (!item || !item.visible)
                return out
            if (typeof item.text === "string" && item.truncated !== undefined && item.text.length > 0)
                out.push(item)
            const kids = item.children
            for (let i = 0; i < kids.length; ++i)
                shownTexts(kids[i], out)
            return out
        }

        function visibleChild(item, name) {
            if (!item || !item.visible)
                return null
            if (item.objectName === name)
                return item
            const kids = item.children
            for (let i = 0; i < kids.length; ++i) {
                const found = visibleChild(kids[i], name)
                if (found)
                    return found
            }
            return null
        }

        function test_walk_data() {
            const rows = []
            for (const locale of ["en_US", "zh_CN"])
                for (const route of Router.routeNames())
                    // Playback shows one stored flight: the records page opens it with the
                    // record's id (its own test, tst_flight_records_routes).
                    if (route !== "/home" && route !== "/flight_playback")
                        rows.push({ tag: locale + " " + route, locale: locale, route: route })
            return rows
        }

        function test_walk(data) {
            Translator.setLocaleName(data.locale)
            verify(Router.toNamed(data.route))
            tryCompare(nav, "busy", false)
            compare(Router.currentRoute, data.route)
            const page = nav.currentItem
            verify(page)
            waitForRendering(page)

            const key = /^[a-z][a-z0-9_]*(\.[a-z0-9_]+)+$/
            const raw = [], cut = []
            for (const t of shownTexts(page, [])) {
                // A web address shown as text ("www.example.org") has the shape of a key too.
                if (key.test(t.text) && !t.text.startsWith("www."))
                    raw.push(t.text)
                if (t.truncated)
                    cut.push(t.text + " (" + Math.round(t.width) + " px)")
            }
            compare(raw.join(" | "), "", "keys shown raw")
            compare(cut.join(" | "), "", "texts cut at 1024 x 700")

            if (page.allowBack === false) {
                // The privacy page is left by its own choices only.
                verify(!visibleChild(page, "backButton"))
                Router.back()
            } else {
                const back = visibleChild(page, "backButton")
                verify(back, "no back control")
                mouseClick(back)
            }
            tryCompare(Router, "currentRoute", "/home")
            tryCompare(nav, "busy", false)
            compare(nav.depth, 1)
        }
    }
}
