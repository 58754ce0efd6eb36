import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The flight screen's status bar: both forms, the breakpoints, the dialogs opened from it and
// the way back to the sort dialog with every item off.
TestCase {
    id: test
    name: "StatusBar"
    when: windowShown
    visible: true
    width: 1000
    height: 600

    Component {
        id: barComp
        StatusBar { width: 1000; height: 48 }
    }
    Component {
        id: itemComp
        StatusItem { icon: "speed"; label: "SPD"; unit: "km/h" }
    }

    function makeBar(props) {
        const p = props || {}
        p.controller = MainFixture.controller().statusBar
        const bar = createTemporaryObject(barComp, test, p)
        waitForRendering(bar)
        return bar
    }

    // An item of the bar once its list has laid it out.
    function element(bar, name) {
        let found = null
        tryVerify(function() { found = findChild(bar, name); return found !== null && found.width > 0 }, 2000, name)
        return found
    }

    function settled(dialog) {
        tryCompare(dialog, "opened", true)
        waitForRendering(dialog.contentItem)
    }

    // Leaves only the first `shown` items on, through the sort dialog.
    function keepItems(controller, shown) {
        controller.showSortDialog()
        const sort = controller.sortDialog
        for (let i = 0; i < sort.count; ++i)
            sort.setVisible(i, i < shown)
        sort.save()
        compare(controller.sortDialog, null)
    }

    function cleanup() {
        const controller = MainFixture.controller().statusBar
        keepItems(controller, 15)
    }

    function test_breakpoints() {
        const bar = makeBar()
        const rows = [[599, 12, 12], [600, 16, 12], [799, 16, 12], [800, 16, 22]]
        for (const [w, inset, gap] of rows) {
            bar.screenWidth = w
            tryCompare(findChild(bar, "statusSideInset"), "width", inset, 1000, "inset at " + w)
            tryCompare(findChild(bar, "statusEndGap"), "width", gap, 1000, "end gap at " + w)
        }
    }

    function test_vertical_grid_rows() {
        const bar = makeBar({ vertical: true, width: 350, height: 600 })
        keepItems(bar.controller, 4)
        const grid = findChild(bar, "statusItemsGrid")
        verify(grid)
        tryCompare(grid, "count", 4)
        const ys = new Set()
        for (const id of ["battery_voltage", "battery_cell", "battery_used", "battery_current"]) {
            const item = findChild(bar, "statusItem_" + id)
            verify(item, id)
            ys.add(item.y)
            compare(item.width, (350 - 16) / 3 - 4)
        }
        compare(ys.size, 2, "four items fill two rows of three")
    }

    function test_mode_and_arm_dialogs_open_from_the_bar() {
        const bar = makeBar()
        const dialogs = bar.controller.dialogs
        mouseClick(findChild(bar, "statusMode"))
        compare(dialogs.kind, FlightDialogs.ModeSelector)
        const selector = findChild(bar, "modeSelector")
        settled(selector)
        const rtl = findChild(selector.contentItem, "modeTile_RTL")
        verify(rtl)
        // In a 600 px window the tile may sit below the list's fold: scroll to it as a user would.
        let list = rtl.parent
        while (list && list.contentY === undefined)
            list = list.parent
        list.contentY = Math.max(0, Math.min(rtl.mapToItem(list.contentItem, 0, 0).y, list.contentHeight - list.height))
        waitForRendering(selector.contentItem)
        mouseClick(rtl)
        compare(dialogs.kind, FlightDialogs.None)
        tryCompare(selector, "opened", false)

        mouseClick(findChild(bar, "statusArm"))
        compare(dialogs.kind, FlightDialogs.ArmDialog)
        const arm = findChild(bar, "armDialog")
        settled(arm)
        mouseClick(findChild(arm.contentItem, "armCancel"))
        compare(dialogs.kind, FlightDialogs.None)

        mouseClick(findChild(bar, "statusRc"))
        compare(dialogs.kind, FlightDialogs.RcSignalSelector)
        const options = findChild(bar, "displaySelector")
        settled(options)
        mouseClick(findChild(options.contentItem, "optionTile_1"))
        compare(dialogs.kind, FlightDialogs.None)
        compare(AppState.useRssi, false)
        AppState.useRssi = true
    }

    // A selector closed with Esc leaves the bar as it was: the very next tap opens the next one.
    function test_tap_after_esc_opens_the_next_selector() {
        const bar = makeBar()
        const dialogs = bar.controller.dialogs
        const selector = findChild(bar, "modeSelector")
        const options = findChild(bar, "displaySelector")
        const steps = [["statusRc", options, FlightDialogs.RcSignalSelector],
                       ["statusMode", selector, FlightDialogs.ModeSelector],
                       ["statusMode", selector, FlightDialogs.ModeSelector],
                       ["statusRc", options, FlightDialogs.RcSignalSelector]]
        for (let i = 0; i < steps.length; ++i) {
            const [name, dialog, kind] = steps[i]
            mouseClick(findChild(bar, name))
            compare(dialogs.kind, kind, "tap " + i + " on " + name)
            settled(dialog)
            keyClick(Qt.Key_Escape)
            tryCompare(dialog, "visible", false)
            compare(dialogs.kind, FlightDialogs.None, "after Esc " + i)
        }
    }

    function test_sort_dialog_stays_reachable() {
        const bar = makeBar()
        const controller = bar.controller
        const speed = element(bar, "statusItem_speed")
        mousePress(speed)
        tryVerify(function() { return controller.sortDialog !== null }, 2000, "long press opens the sort dialog")
        mouseRelease(speed)
        const dialog = findChild(bar, "statusItemsSortDialog")
        settled(dialog)
        verify(!findChild(dialog.contentItem, "sortSave").enabled, "nothing changed yet")
        mouseClick(findChild(dialog.contentItem, "sortCancel"))
        compare(controller.sortDialog, null)

        keepItems(controller, 0)
        const hint = findChild(bar, "statusItemsEmpty")
        tryCompare(hint, "visible", true)
        mouseClick(hint)
        verify(controller.sortDialog !== null, "the empty bar leads back to the dialog")
        controller.sortDialog.cancel()

        mousePress(findChild(bar, "statusGps"))
        tryVerify(function() { return controller.sortDialog !== null }, 2000, "so does a long press on a fixed element")
        mouseRelease(findChild(bar, "statusGps"))
        controller.sortDialog.cancel()
    }

    // A value changing length moves nothing around it: the element keeps the room of its widest
    // value, and only a new unit lets it fit its value afresh.
    function test_value_changes_keep_the_element_width() {
        const item = createTemporaryObject(itemComp, test, { value: "8.0" })
        tryVerify(function() { return item.implicitWidth > 0 })
        const narrow = item.implicitWidth
        item.value = "1288.0"
        tryVerify(function() { return item.implicitWidth > narrow }, 1000, "a wider value widens it")
        const wide = item.implicitWidth
        item.value = "-0.5"
        waitForRendering(item)
        compare(item.implicitWidth, wide, "a narrower value keeps the width")
        item.value = "12.0"
        waitForRendering(item)
        compare(item.implicitWidth, wide)
        item.unit = "m"
        tryVerify(function() { return item.implicitWidth < wide }, 1000, "a new unit fits the value again")
    }
}
