import QtQuick
import QtQuick.Controls
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The page stack hands each page its route's controller, and a route's controller outlives its
// page; the live record cannot be written from QML.
Item {
    width: 800
    height: 600

    RouteNavigator {
        id: nav
        anchors.fill: parent
        router: RouteFixture.router
    }

    TestCase {
        name: "RouteHandOver"
        when: windowShown

        function init() {
            RouteFixture.router.offAllNamed("/start")
            tryCompare(nav, "depth", 1)
            tryCompare(RouteFixture, "controllersAlive", 0)
        }

        function test_route_controller_reaches_its_view() {
            verify(RouteFixture.router.toNamed("/probe"))
            tryCompare(nav, "busy", false)
            const view = nav.currentItem
            compare(view.objectName, "probeView")
            verify(view.controller !== null)
            compare(view.controller, RouteFixture.registeredProbe())
            compare(findChild(view, "probeLabel").text, "probe")
            compare(nav.get(0).objectName, "startPage") // a page without one gets none
        }

        function test_controller_closing_its_own_route_finishes_and_goes_after_its_page() {
            RouteFixture.router.toNamed("/probe")
            tryCompare(nav, "busy", false)
            const view = nav.currentItem
            compare(RouteFixture.controllersAlive, 1)
            // The controller's own method leaves the route and still returns its result.
            compare(view.controller.closeOwnRoute(), "probe done")
            compare(RouteFixture.registeredProbe(), null)
            compare(RouteFixture.router.currentRoute, "/start")
            // The page leaves with its transition; the controller stays until the page is gone.
            tryCompare(nav, "depth", 1)
            tryCompare(RouteFixture, "controllersAlive", 0)
        }

        function test_qml_cannot_write_the_record() {
            RouteFixture.adapterSetsAltitude(12.5)
            const record = RouteFixture.record
            compare(record.altitude, 12.5)
            let threw = false
            try {
                record.altitude = 99
            } catch (e) {
                threw = true
            }
            verify(threw)
            compare(RouteFixture.recordAltitude(), 12.5)
            compare(record.altitude, 12.5)
        }
    }
}
