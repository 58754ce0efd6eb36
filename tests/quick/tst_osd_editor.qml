import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The OSD layout editor over a stand-in vehicle: dragging elements, switching them, the two
// layouts and the two grids. Writes are recorded by the fixture; the screen follows only what the
// vehicle reports back.
TestCase {
    id: tc
    name: "OsdEditor"
    when: windowShown
    visible: true
    width: 1200
    height: 700

    Component { id: editorComp; OsdEditorView { width: 1200; height: 700 } }

    function init() {
        OsdFixture.install(true)
    }

    // The controller outlives each test's page (removed after cleanup); install() replaces it.
    function cleanupTestCase() {
        OsdFixture.uninstall()
    }

    function openEditor(props) {
        const page = createTemporaryObject(editorComp, tc, Object.assign({ controller: OsdFixture.controller }, props || {}))
        const canvas = findChild(page, "osdCanvas")
        tryVerify(() => canvas.gridRect.width > 0 && canvas.elementItem("ALTITUDE") !== null)
        // The list makes its rows when it is laid out.
        tryVerify(() => findChild(page, "osdItemSwitch_HORIZON") !== null)
        return { page: page, canvas: canvas }
    }

    // A point of the canvas item at a fraction into the cell (column, row).
    function at(canvas, column, row, fx, fy) {
        return Qt.point(canvas.gridRect.x + (column + fx) * canvas.cellSize.width,
                        canvas.gridRect.y + (row + fy) * canvas.cellSize.height)
    }

    // Grabs the element at the cell it is drawn in and lets go with the pointer near the crossing
    // of the target cell (the element's top-left corner goes to the crossing nearest the pointer).
    function drag(canvas, name, column, row) {
        const from = canvas.elementCell(name)
        const p = at(canvas, from.x, from.y, 0.5, 0.5)
        const q = at(canvas, column, row, 0.2, 0.2)
        mousePress(canvas, p.x, p.y)
        for (let i = 1; i <= 5; ++i)
            mouseMove(canvas, p.x + (q.x - p.x) * i / 5, p.y + (q.y - p.y) * i / 5)
        verify(canvas.dragging)
        mouseRelease(canvas, q.x, q.y)
        verify(!canvas.dragging)
    }

    function test_dragToANewCellWritesXThenYOnce() {
        const e = openEditor()
        drag(e.canvas, "ALTITUDE", 24, 1)
        OsdFixture.settle()
        compare(OsdFixture.writes(), ["OSD1_ALTITUDE_X=24.0", "OSD1_ALTITUDE_Y=1.0"])
        // Drawn at its old cell until the vehicle reports the new value.
        compare(e.canvas.elementCell("ALTITUDE"), Qt.point(23, 1))
        OsdFixture.report("OSD1_ALTITUDE_X", 24)
        tryCompare(e.canvas, "selectedName", "ALTITUDE")
        compare(e.canvas.elementCell("ALTITUDE"), Qt.point(24, 1))
    }

    function test_dragBackToTheStartCellWritesNothing() {
        const e = openEditor()
        const p = at(e.canvas, 23, 1, 0.1, 0.1)
        mousePress(e.canvas, p.x, p.y)
        mouseMove(e.canvas, p.x + 60, p.y + 40)
        mouseMove(e.canvas, p.x + 120, p.y + 80)
        verify(e.canvas.dragging)
        mouseMove(e.canvas, p.x, p.y)
        mouseRelease(e.canvas, p.x, p.y)
        OsdFixture.settle()
        compare(OsdFixture.writes(), [])
        // The drag's start still selected the element.
        compare(e.canvas.selectedName, "ALTITUDE")
    }

    function test_elementBeyondTheGridIsDrawnAtItsEdgeAndDraggedBack() {
        const e = openEditor()
        compare(e.canvas.elementCell("FLTMODE"), Qt.point(29, 3))
        drag(e.canvas, "FLTMODE", 20, 3)
        OsdFixture.settle()
        compare(OsdFixture.writes(), ["OSD1_FLTMODE_X=20.0", "OSD1_FLTMODE_Y=3.0"])
    }

    function test_onlyEnabledElementsAreDrawn() {
        const e = openEditor()
        verify(e.canvas.elementItem("BAT_VOLT") !== null)
        compare(e.canvas.elementItem("RSSI"), null) // "_EN" 2.0
        compare(e.canvas.elementItem("HORIZON"), null) // "_EN" 0.0
        OsdFixture.report("OSD1_HORIZON_EN", 1)
        tryVerify(() => e.canvas.elementItem("HORIZON") !== null)
        // HORIZON's caption is nine cells wide.
        compare(e.canvas.elementItem("HORIZON").width, 9 * e.canvas.cellSize.width)
    }

    function test_toggleWritesEnable_data() {
        return [
            { tag: "2.0 switches on", name: "RSSI", write: "OSD1_RSSI_EN=1.0" },
            { tag: "1.0 switches off", name: "ALTITUDE", write: "OSD1_ALTITUDE_EN=0.0" },
            { tag: "0.0 switches on", name: "HORIZON", write: "OSD1_HORIZON_EN=1.0" },
        ]
    }
    function test_toggleWritesEnable(data) {
        const e = openEditor()
        const sw = findChild(e.page, "osdItemSwitch_" + data.name)
        verify(sw !== null)
        const before = sw.checked
        mouseClick(sw)
        OsdFixture.settle()
        compare(OsdFixture.writes(), [data.write])
        // The switch shows the vehicle's value until it reports the new one.
        compare(sw.checked, before)
    }

    function test_tappingARowSelectsTheElement() {
        const e = openEditor()
        mouseClick(findChild(e.page, "osdItemRow_BAT_VOLT"), 20, 10)
        compare(OsdFixture.controller.selectedItem.name, "BAT_VOLT")
        tryCompare(e.canvas, "selectedName", "BAT_VOLT")
    }

    function test_layoutSwitchesAt900Pixels_data() {
        return [ { tag: "899", width: 899, wide: false }, { tag: "900", width: 900, wide: true } ]
    }
    function test_layoutSwitchesAt900Pixels(data) {
        const e = openEditor({ width: data.width })
        compare(findChild(e.page, "osdSelectorButton").visible, !data.wide)
        compare(findChild(e.page, "osdSelectorWide").visible, data.wide)
        if (!data.wide) {
            const drawer = findChild(e.page, "osdSelectorDrawer")
            mouseClick(findChild(e.page, "osdSelectorButton"))
            tryCompare(drawer, "position", 1)
            compare(drawer.width, 280)
        }
    }

    function test_hdSwitchChangesTheGrid() {
        const e = openEditor()
        const label = findChild(e.page, "osdModeLabel")
        compare(label.text, "Analog")
        const analogCell = e.canvas.cellSize.width
        mouseClick(findChild(e.page, "osdModeSwitch"))
        tryCompare(e.canvas, "hdMode", true)
        compare(label.text, "HD")
        verify(e.canvas.cellSize.width < analogCell)
        // The element beyond the analog grid has room on the HD grid.
        compare(e.canvas.elementCell("FLTMODE"), Qt.point(45, 3))
        // The whole HD grid fits into the canvas area.
        verify(e.canvas.gridRect.right <= e.canvas.width)
        mouseClick(findChild(e.page, "osdModeSwitch"))
        tryCompare(e.canvas, "hdMode", false)
        compare(e.canvas.elementCell("FLTMODE"), Qt.point(29, 3))
    }

    function test_progressUntilParametersArrive() {
        OsdFixture.install(false)
        const page = createTemporaryObject(editorComp, tc, { controller: OsdFixture.controller })
        const busy = findChild(page, "osdLoading")
        verify(busy.visible)
        OsdFixture.report("OSD1_ALTITUDE_EN", 1)
        tryCompare(busy, "visible", false)
    }

    function test_movingOneElementRepaintsOnlyIt() {
        const e = openEditor()
        waitForRendering(e.canvas)
        tryVerify(() => e.canvas.elementPaintCount("BAT_VOLT") > 0 && e.canvas.elementPaintCount("ALTITUDE") > 0)
        const volt = e.canvas.elementPaintCount("BAT_VOLT")
        const alt = e.canvas.elementPaintCount("ALTITUDE")
        const grid = e.canvas.gridPaintCount
        OsdFixture.report("OSD1_ALTITUDE_X", 12)
        tryVerify(() => e.canvas.elementCell("ALTITUDE").x === 12)
        waitForRendering(e.canvas)
        compare(e.canvas.elementPaintCount("BAT_VOLT"), volt)
        compare(e.canvas.elementPaintCount("ALTITUDE"), alt)
        compare(e.canvas.gridPaintCount, grid)
        // Selecting one element repaints it alone.
        OsdFixture.controller.selectItem(OsdFixture.controller.item("ALTITUDE"))
        tryVerify(() => e.canvas.elementPaintCount("ALTITUDE") > alt)
        compare(e.canvas.elementPaintCount("BAT_VOLT"), volt)
    }

    function test_failedWriteLeavesTheElementAndShowsTheError() {
        OsdFixture.refuseWrites(true)
        const e = openEditor()
        drag(e.canvas, "BAT_VOLT", 5, 5)
        OsdFixture.settle()
        // The refused column stops the move: no row goes out.
        compare(OsdFixture.writes(), ["OSD1_BAT_VOLT_X=5.0"])
        compare(e.canvas.elementCell("BAT_VOLT"), Qt.point(1, 1))
        verify(OsdFixture.toasts().length > 0)
    }

    function test_refusedRowPutsTheColumnBack() {
        OsdFixture.refuseWritesOf("OSD1_BAT_VOLT_Y")
        const e = openEditor()
        drag(e.canvas, "BAT_VOLT", 5, 5)
        OsdFixture.settle()
        compare(OsdFixture.writes(), ["OSD1_BAT_VOLT_X=5.0", "OSD1_BAT_VOLT_Y=5.0", "OSD1_BAT_VOLT_X=1.0"])
        tryVerify(() => e.canvas.elementCell("BAT_VOLT") === Qt.point(1, 1))
        verify(OsdFixture.toasts().length > 0)
    }

    function test_writeWithoutLinkFailsNotConnected() {
        OsdFixture.setLinkUp(false)
        const e = openEditor()
        mouseClick(findChild(e.page, "osdItemSwitch_ALTITUDE"))
        OsdFixture.settle()
        compare(OsdFixture.writes(), [])
        verify(OsdFixture.toasts().length > 0)
        compare(e.canvas.elementCell("ALTITUDE"), Qt.point(23, 1))
    }
}
