import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The mission planner and the item editor, to look at by eye (not part of the test run):
//   DISPLAY=:62 build/default/bin/tst_quick -input tests/quick/harness/harness_mission_planner.qml (LANG=zh_CN.UTF-8 for Chinese)
// It prints "SHOT <name>" each time a scene is ready and holds it for holdMs.
TestCase {
    id: harness
    name: "MissionPlannerHarness"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    readonly property int holdMs: 2500

    Component { id: plannerComp; MissionPlanningView { width: 1280; height: 800 } }

    function shot(page, name) {
        waitForRendering(page)
        wait(500)
        console.log("SHOT " + name)
        wait(holdMs)
    }

    function test_scenes() {
        Translator.setLocaleName(Qt.locale().name.startsWith("zh") ? "zh_CN" : "en_US")
        const c = MissionFixture.planner()
        const page = createTemporaryObject(plannerComp, harness, { controller: c })
        MissionFixture.setHeading(45)
        MissionFixture.setAircraft(39.9042, 116.4074)
        MissionFixture.seedEveryKind(c, 39.9042, 116.4074)
        c.focusWaypoint(0)
        c.cancelWaypointEdit()
        shot(page, "planner-every-kind")
        c.toggleAddingMode()
        c.focusWaypoint(1)
        shot(page, "planner-add-and-edit")
        c.cancelWaypointEdit()
        c.toggleAddingMode()
        c.editWaypoint(3)   // loiter
        shot(page, "editor-loiter")
        c.editor.back()
        c.editWaypoint(0)   // VTOL takeoff, transition heading "next waypoint"
        c.editor.controller.apply(1, 3)
        shot(page, "editor-vtol-takeoff")
        c.editor.back()
    }
}
