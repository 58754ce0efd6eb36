import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The flight screen's more-data button opens the dialog with its eight cards; a coordinate's
// copy button shows the copy notice; the dialog closes by a tap outside and opens again.
TestCase {
    id: test
    name: "MoreData"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component {
        id: viewComp
        MainView { width: 1000; height: 700 }
    }

    function cleanup() { MainFixture.setConnected(false) }

    function openDialog(view) {
        MainFixture.setConnected(true)
        const button = findChild(view, "moreDataButton")
        tryVerify(() => button.visible)
        waitForRendering(view)
        mouseClick(button)
        const slot = findChild(view, "dialogSlot")
        tryVerify(() => slot.item !== null && slot.item.opened)
        return slot.item
    }

    function test_opens_with_eight_cards_and_copies() {
        const view = createTemporaryObject(viewComp, test, { controller: MainFixture.controller() })
        const dialog = openDialog(view)
        compare(dialog.width, 500)
        const ids = ["location", "gps", "flight", "battery", "system", "sensors", "performance", "environment"]
        for (const id of ids)
            verify(findChild(dialog.contentItem, "moreDataCard_" + id), id)
        // No sensor reported yet: five chips, all unhealthy.
        const sensors = findChild(dialog.contentItem, "moreDataCard_sensors")
        for (let i = 0; i < 5; ++i) {
            const chip = findChild(sensors, "sensorChip_" + i)
            verify(chip, "chip " + i)
            verify(!chip.healthy)
        }
        verify(!findChild(sensors, "sensorChip_5"))

        const latitude = findChild(dialog.contentItem, "moreDataItem_location_1")
        verify(latitude)
        compare(latitude.value, "0.000000°")
        compare(latitude.copyValue, "0")
        const copy = findChild(latitude, "copyButton")
        verify(copy.visible)
        verify(!findChild(dialog.contentItem, "moreDataItem_location_2").copyValue.length)
        waitForRendering(dialog.contentItem)
        mouseClick(copy)
        tryVerify(() => dialog.more.copyNoticeVisible)
    }

    function test_closes_outside_and_opens_again() {
        const view = createTemporaryObject(viewComp, test, { controller: MainFixture.controller() })
        let dialog = openDialog(view)
        verify(dialog.more.telemetry !== null)
        mouseClick(view, 5, view.height - 5)
        tryVerify(() => !dialog.visible)
        dialog = openDialog(view)
        verify(dialog.opened)
    }
}
