import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The status-messages dialog from the flight screen's control: rows laid out from the bottom and
// following the record, Clear All, and a record reset under the open dialog.
TestCase {
    id: test
    name: "StatusMessages"
    when: windowShown
    visible: true
    width: 1000
    height: 600

    Component {
        id: viewComp
        MainView { width: 1000; height: 600 }
    }

    function init() { MainFixture.clearRecord() }

    function makeView() {
        const view = createTemporaryObject(viewComp, test, { controller: MainFixture.controller() })
        waitForRendering(view)
        return view
    }

    // Opens the dialog with the control and waits until it shows.
    function openDialog(view) {
        const button = findChild(view, "statusTextButton")
        tryVerify(function() { return button.visible && button.width > 0 }, 2000, "the control shows")
        waitForRendering(view) // the column has placed it
        waitForRendering(view)
        mouseClick(button)
        let dialog = null
        tryVerify(function() { dialog = findChild(view, "statusMessagesDialog"); return dialog !== null && dialog.opened },
                  2000, "the dialog opens")
        waitForRendering(dialog.contentItem)
        return dialog
    }

    function row(dialog, index) { return findChild(dialog.contentItem, "statusMessageRow" + index) }
    function rowText(dialog, index) { return findChild(row(dialog, index), "statusMessageText") }

    function test_rows_from_the_bottom_follow_the_record() {
        const view = makeView()
        verify(!findChild(view, "statusTextButton").visible, "no text yet, no control")
        MainFixture.addStatusText("Crash: Disarming", 0)
        MainFixture.addStatusText("GPS 1: detected", 4)
        MainFixture.addStatusText("Ready to fly", 6)
        const dialog = openDialog(view)
        const count = findChild(dialog.contentItem, "statusMessagesCount")
        compare(count.text, "3")
        verify(!findChild(dialog.contentItem, "statusMessagesEmpty").visible)

        tryVerify(function() { return row(dialog, 2) !== null }, 2000)
        compare(rowText(dialog, 0).text, "Ready to fly")
        compare(rowText(dialog, 2).text, "Crash: Disarming")
        verify(row(dialog, 0).y > row(dialog, 2).y, "the newest text is the bottom row")
        verify(Qt.colorEqual(rowText(dialog, 0).color, "#4CAF50"))
        verify(Qt.colorEqual(rowText(dialog, 2).color, "#F44336"))
        compare(findChild(row(dialog, 0), "statusMessageTime").text.length, 8)

        // Arrives while the dialog is open; markup stays text.
        MainFixture.addStatusText("<b>Mode</b> RTL", 5)
        tryCompare(count, "text", "4")
        tryVerify(function() { const t = rowText(dialog, 0); return t !== null && t.text === "<b>Mode</b> RTL" },
                  2000, "the new text is row 0")
        compare(rowText(dialog, 0).textFormat, Text.PlainText)
        verify(row(dialog, 0).y > row(dialog, 1).y)

        mouseClick(findChild(dialog.contentItem, "statusMessagesClose"))
        tryCompare(dialog, "opened", false)
        verify(findChild(view, "statusTextButton").visible, "closing keeps the texts")
    }

    function test_clear_all_empties_and_hides_the_control() {
        const view = makeView()
        MainFixture.addStatusText("PreArm: Compass not calibrated", 3)
        const dialog = openDialog(view)
        mouseClick(findChild(dialog.contentItem, "statusMessagesClear"))
        tryCompare(dialog, "opened", false)
        tryCompare(findChild(view, "statusTextButton"), "visible", false)
        compare(dialog.messages.count, 0)

        // The control opens a fresh dialog again once a text arrives.
        MainFixture.addStatusText("Throttle armed", 6)
        const again = openDialog(view)
        compare(findChild(again.contentItem, "statusMessagesCount").text, "1")
    }

    function test_record_reset_shows_the_empty_view() {
        const view = makeView()
        MainFixture.addStatusText("EKF3 IMU0 is using GPS", 6)
        MainFixture.addStatusText("Mode AUTO", 5)
        const dialog = openDialog(view)
        const empty = findChild(dialog.contentItem, "statusMessagesEmpty")
        verify(!empty.visible)
        MainFixture.setConnected(true)
        MainFixture.setConnected(false) // the lost link clears the record
        tryCompare(empty, "visible", true)
        compare(findChild(dialog.contentItem, "statusMessagesCount").text, "0")
        verify(!findChild(dialog.contentItem, "statusMessagesList").visible)
        verify(dialog.opened, "the dialog stays open")
    }
}
