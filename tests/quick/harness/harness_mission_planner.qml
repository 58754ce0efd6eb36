import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The mission planner and the item editor, to look at by eye (not part of the test run):
//   DISPLAY=:62 build/default/bin/tst_quick -input tests/quick/harness/harness_mission_planner.qml (LANG=zh_CN.UTF-8 for Chinese,
//   SKYVANE_LOOK_SMALL=1 for 1024 x 700)
// It prints "SHOT <name>" each time a scene is ready and holds it for holdMs.
TestCase {
    id: harness
    name: "MissionPlannerHarness"
    when: windowShown
    visible: true
    width: MissionFixture.smallLook() ? 1024 : 1280
    height: MissionFixture.smallLook() ? 700 : 800

    readonly property int holdMs: 2500

    Component { id: plannerComp; MissionPlanningView { width: harness.width; height: harness.height } }
    Toasts { anchors.fill: parent; z: 1000 }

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
        page.destroy()

        // Commands without a kind here (TAKEOFF, DO_CHANGE_SPEED, DO_JUMP) and a latitude of 91.
        const c2 = MissionFixture.planner()
        const page2 = createTemporaryObject(plannerComp, harness, { controller: c2 })
        MissionFixture.seedWithoutKinds(c2, 39.9042, 116.4074)
        shot(page2, "planner-without-kinds")
        page2.destroy()

        // Uploads to skyvane-sim: the vehicle's NO_SPACE, then an item refused before sending.
        const c3 = MissionFixture.plannerOnSim(4)
        verify(c3)
        const page3 = createTemporaryObject(plannerComp, harness, { controller: c3 })
        tryVerify(() => MissionFixture.simLinked(), 15000)
        MissionFixture.planAround(c3, 39.9042, 116.4074, 4, 0)
        c3.uploadMission()
        tryVerify(() => c3.busyText === "", 10000)
        shot(page3, "upload-refused-no-space")
        wait(3000)
        MissionFixture.planAround(c3, 39.9062, 116.4204, 1, 1)
        c3.uploadMission()
        shot(page3, "upload-refused-bad-item")
    }
}
