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
        verify(load.sets.some(s => s.name === "Ridge"), JSON.stringify(load.sets))
        load.close()
    }

    // Every saved set is a row the user can see and press: each row lies inside the dialog with
    // its full height (a list left without height shows only the header and Cancel).
    function test_loadDialogShowsEverySavedRowAndLoadsOne() {
        const p = open()
        MissionFixture.seedEveryKind(p.c, 39.9042, 116.4074)
        p.c.startSave("Test route A")
        MissionFixture.settleDatabase()
        p.c.startSave("Test route B")
        MissionFixture.settleDatabase()
        mouseClick(findChild(p.page, "loadButton"))
        MissionFixture.settleDatabase()
        const load = findChild(p.page, "loadSetDialog")
        tryVerify(() => load.opened)
        verify(load.sets.length >= 2)
        const list = findChild(load, "setList")
        tryVerify(() => list.count === load.sets.length)
        const box = load.contentItem.mapToItem(null, 0, 0, load.contentItem.width, load.contentItem.height)
        for (let i = 0; i < 2; ++i) {
            const row = findChild(list, "set" + i)
            verify(row, "row " + i)
            verify(row.visible && row.height >= 40, "row " + i + " height " + row.height)
            const r = row.mapToItem(null, 0, 0, row.width, row.height)
            verify(r.y >= box.y - 0.5 && r.y + r.height <= box.y + box.height + 0.5,
                   "row " + i + " at " + r.y + ".." + (r.y + r.height) + " outside " + box.y + ".." + (box.y + box.height))
        }
        // Pressed like a user would: the newest set first, its load button replaces the plan.
        MissionFixture.seedEveryKind(p.c, 10, 20)
        const firstLatitude = () => findChild(findChild(findChild(p.page, "waypointList"), "waypointEntry0"), "latitudeText").text
        compare(firstLatitude(), "Latitude: 10.000000")
        mouseClick(findChild(findChild(list, "set0"), "loadSet"))
        tryVerify(() => !load.visible)
        MissionFixture.settleDatabase()
        tryCompare(p.c, "waypointCount", 8)
        tryVerify(() => firstLatitude() === "Latitude: 39.904200", 5000, firstLatitude())
    }

    // Add mode, clicked like a user would at several speeds: every single click asks for the
    // kind once; a double click only zooms, a drag only pans.
    function test_addModeClicksAtSeveralSpeeds() {
        const p = open()
        mouseClick(findChild(p.page, "addButton"))
        tryVerify(() => p.c.isAddingMode)
        const map = findChild(p.page, "missionMap")
        const kind = findChild(p.page, "kindDialog")
        const settle = Qt.styleHints.mouseDoubleClickInterval + 150
        const holds = [0, 40, 150, 350, 0]
        for (let i = 0; i < holds.length; ++i) {
            const x = 200 + i * 70, y = 400
            mousePress(map, x, y)
            if (holds[i] > 0)
                wait(holds[i])
            mouseRelease(map, x, y)
            tryVerify(() => kind.opened, 3000, "click " + i + " held " + holds[i] + " ms")
            const normal = findChild(kind.contentItem, "kind16")
            verify(normal)
            mouseClick(normal)
            tryVerify(() => !kind.visible)
            compare(p.c.waypointCount, i + 1)
            wait(50)
        }
        // Double clicks, as fast as the platform sends them and at a user's slower pace (two
        // clicks half a double-click time apart): each zooms in one level and asks nothing.
        map.controller.move(map.controller.center, 10) // room to zoom in
        const zoom = 10
        mouseDoubleClickSequence(map, 300, 250)
        wait(settle)
        verify(!kind.visible, "a double click asks nothing")
        compare(map.controller.zoom, zoom + 1)
        mouseClick(map, 300, 250)
        wait(Qt.styleHints.mouseDoubleClickInterval / 2)
        mouseClick(map, 300, 250)
        wait(settle)
        verify(!kind.visible, "a slower double click asks nothing")
        compare(map.controller.zoom, zoom + 2)
        compare(p.c.waypointCount, holds.length)
        mouseDrag(map, 300, 250, 120, 0)
        wait(settle)
        verify(!kind.visible, "a drag asks nothing")
        compare(p.c.waypointCount, holds.length)
    }
}
