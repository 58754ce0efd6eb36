import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// In Chinese, the app's own words are Chinese: screens that used to show English words (channel
// names on the radio page, a list entry's hold time, the unknown flight mode) show none. Only
// short capitalised abbreviations (RC, GPS, RTL) and units stay Latin.
TestCase {
    id: test
    name: "ChineseTexts"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component { id: rcComp; RCCalibrationView { width: 1280; height: 800 } }
    Component { id: plannerComp; MissionPlanningView { width: 1280; height: 800 } }
    Component { id: barComp; StatusBar { width: 1280; height: 48 } }

    function init() { Translator.setLocaleName("zh_CN") }
    function cleanup() { Translator.setLocaleName("en_US") }

    // Texts shown under root that hold a Latin word other than an abbreviation or a unit.
    function englishWords(root) {
        const units = ["km", "mah", "min", "Hz", "MHz", "ms", "dB", "dBm"]
        const found = []
        const visit = function(item) {
            if (!item || !item.visible)
                return
            // Icons are glyphs of the icon font named in Latin: not words on screen.
            if (typeof item.text === "string" && item.textFormat !== undefined && item.font.family !== MaterialIcons.family) {
                // MAVLink command names (DO_CHANGE_SPEED) are the protocol's own identifiers.
                const words = item.text.replace(/\b[A-Z0-9]+(_[A-Z0-9]+)+\b/g, "").match(/[A-Za-z]{2,}/g) || []
                for (let i = 0; i < words.length; ++i) {
                    const w = words[i]
                    if (!/^[A-Z0-9]{1,5}$/.test(w) && units.indexOf(w) < 0) {
                        found.push(item.text)
                        break
                    }
                }
            }
            const kids = item.children || []
            for (let k = 0; k < kids.length; ++k)
                visit(kids[k])
        }
        visit(root)
        return found
    }

    function test_radio_page_channel_names() {
        for (const [name, value] of [["RCMAP_ROLL", 2], ["RCMAP_PITCH", 1], ["RCMAP_THROTTLE", 3], ["RCMAP_YAW", 4]])
            CalibrationFixture.setParameter(name, value)
        const page = createTemporaryObject(rcComp, test, { controller: CalibrationFixture.rc() })
        const grid = findChild(page, "channelGrid")
        tryVerify(() => grid.itemAtIndex(5) !== null)
        compare(grid.itemAtIndex(1).name, "横滚 (RC2)")
        compare(grid.itemAtIndex(5).name, "通道 6")
        waitForRendering(page)
        compare(englishWords(grid), [])
    }

    function test_waypoint_list_entries() {
        const c = MissionFixture.planner()
        const page = createTemporaryObject(plannerComp, test, { controller: c })
        MissionFixture.seedEveryKind(c, 39.9042, 116.4074)
        const list = findChild(page, "waypointList")
        for (let i = 0; i < c.waypointCount; ++i) {
            list.positionViewAtIndex(i, ListView.Contain)
            let entry = null
            tryVerify(() => (entry = findChild(list, "waypointEntry" + i)) !== null)
            waitForRendering(list)
            compare(englishWords(entry), [], "entry " + i)
        }
    }

    function test_status_bar_unknown_mode() {
        MainFixture.clearRecord()
        const bar = createTemporaryObject(barComp, test, { controller: MainFixture.controller().statusBar })
        let mode = null
        tryVerify(() => (mode = findChild(bar, "statusMode")) !== null)
        compare(mode.value, "未知")
        Translator.setLocaleName("en_US")
        compare(mode.value, "UNKNOWN")
    }
}
