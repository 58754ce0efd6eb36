import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The mission planner page and the item editor on a planner of the mission fixture.
TestCase {
    id: tc
    name: "MissionPlanner"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component { id: plannerComp; MissionPlanningView { width: 1280; height: 800 } }

    function init() { Translator.setLocaleName("en_US") }

    function open() {
        const c = MissionFixture.planner()
        const page = createTemporaryObject(plannerComp, tc, { controller: c })
        verify(page)
        waitForRendering(page)
        return { c: c, page: page }
    }

    function test_emptyPlanShowsCountZeroAndNoDistance() {
        const p = open()
        compare(findChild(p.page, "waypointCountText").text, "0 waypoints")
        verify(!findChild(p.page, "totalDistanceBox").visible)
        verify(!findChild(p.page, "addModeBanner").visible)
        mouseClick(findChild(p.page, "addButton"))
        tryVerify(() => p.c.isAddingMode)
        verify(findChild(p.page, "addModeBanner").visible)
    }

    function test_everyKindListAndPins() {
        const p = open()
        MissionFixture.seedEveryKind(p.c, 39.9042, 116.4074)
        compare(p.c.waypointCount, 8)
        compare(findChild(p.page, "waypointCountText").text, "8 waypoints")
        verify(findChild(p.page, "totalDistanceBox").visible)
        const list = findChild(p.page, "waypointList")
        list.positionViewAtBeginning()
        const first = findChild(list, "waypointEntry0")
        compare(findChild(first, "kindName").text, "VTOL Takeoff")
        compare(findChild(first, "latitudeText").text, "Latitude: 39.904200")
        const unknown = findChild(list, "waypointEntry2")
        compare(findChild(unknown, "kindName").text, "DO_CHANGE_SPEED")
        // The RTL item has an empty pin that takes no gestures; the others hang 40 x 50.
        const rtl = findChild(p.page, "pin7")
        compare(rtl.width, 0)
        compare(rtl.gesturesEnabled, false)
        compare(findChild(p.page, "pin0").height, 50)
        compare(findChild(p.page, "loiterCircles").count, 2)
        compare(findChild(p.page, "approachLines").count, 3)
    }

    // Texts of the value items of a list entry.
    function infoTexts(entry) {
        const out = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.label !== undefined && child.value !== undefined && child.icon !== undefined)
                    out.push(child.label + ": " + child.value)
                walk(child)
            }
        }
        walk(entry)
        return out
    }

    function test_commandsWithoutAKindShowTheirNameAndParameters() {
        const p = open()
        MissionFixture.seedWithoutKinds(p.c, 39.9042, 116.4074)
        compare(p.c.waypointCount, 7)
        const list = findChild(p.page, "waypointList")
        list.positionViewAtBeginning()
        const takeoff = findChild(list, "waypointEntry0")
        compare(findChild(takeoff, "kindName").text, "NAV_TAKEOFF")
        const takeoffInfo = infoTexts(takeoff)
        verify(takeoffInfo.indexOf("Pitch: 15") >= 0, takeoffInfo)
        verify(takeoffInfo.indexOf("Flags: 0") >= 0, takeoffInfo)
        compare(findChild(p.page, "pin0").width, 40) // the takeoff has a position
        list.positionViewAtIndex(4, ListView.Beginning)
        const jump = findChild(list, "waypointEntry4")
        compare(findChild(jump, "kindName").text, "DO_JUMP")
        const jumpInfo = infoTexts(jump)
        verify(jumpInfo.indexOf("Number: 2") >= 0, jumpInfo)
        verify(jumpInfo.indexOf("Repeat: 1") >= 0, jumpInfo)
        verify(jumpInfo.every(t => t.indexOf("Hold") < 0), jumpInfo)
        compare(findChild(jump, "positionMark").text, "No position")
        compare(findChild(p.page, "pin4").width, 0)
        list.positionViewAtEnd()
        const bad = findChild(list, "waypointEntry6")
        compare(findChild(bad, "positionMark").text, "Invalid position")
        compare(findChild(bad, "latitudeText").text, "Latitude: 91.000000")
        // The route runs through the takeoff and the three good waypoints only.
        compare(p.c.routePath.length, 4)
        compare(findChild(p.page, "pin1").height, 50)
    }

    function test_editorKindChangeStepButtonsAndSave() {
        const p = open()
        MissionFixture.seedEveryKind(p.c, 39.9042, 116.4074)
        const entry = findChild(findChild(p.page, "waypointList"), "waypointEntry1")
        mouseClick(findChild(entry, "editButton"))
        tryVerify(() => p.c.editor.isOpen)
        const editor = findChild(p.page, "waypointEditView")
        verify(editor)
        waitForRendering(editor)
        mouseClick(findChild(editor, "kindButton19"))
        tryCompare(p.c.editor.controller, "command", 19)
        // Radius 0 after the change of kind shows 10.0 m with minus disabled; plus stores 11.
        const radius = findChild(editor, "slider_mission.waypoint.loiter_radius")
        verify(radius)
        compare(findChild(radius, "valueText").text, "10.0 m")
        verify(!findChild(radius, "minusButton").enabled)
        mouseClick(findChild(radius, "plusButton"))
        compare(findChild(editor, "slider_mission.waypoint.loiter_radius"), radius) // edits keep the rows
    tryCompare(findChild(radius, "valueText"), "text", "11.0 m")
        mouseClick(findChild(editor, "editorSave"))
        tryVerify(() => !p.c.editor.isOpen)
        compare(p.c.waypointCount, 8)
        tryCompare(findChild(findChild(findChild(p.page, "waypointList"), "waypointEntry1"), "kindName"), "text", "Loiter")
    }

    function test_saveDialogRefusesAnEmptyName() {
        const p = open()
        MissionFixture.seedEveryKind(p.c, 39.9042, 116.4074)
        mouseClick(findChild(p.page, "saveButton"))
        const dialog = findChild(p.page, "saveSetDialog")
        tryVerify(() => dialog.opened)
        const field = findChild(dialog, "setNameField")
        field.text = "   "
        mouseClick(findChild(dialog, "saveConfirm"))
        verify(dialog.visible)
        field.text = "  Ridge  "
        mouseClick(findChild(dialog, "saveConfirm"))
        tryVerify(() => !dialog.visible)
        MissionFixture.settleDatabase()
        mouseClick(findChild(p.page, "loadButton"))
        MissionFixture.settleDatabase()
        const load = findChild(p.page, "loadSetDialog")
        tryVerify(() => load.opened)
        compare(load.sets.length, 1)
        compare(load.sets[0].name, "Ridge")
        load.close()
    }
}
