import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The flight modes tab over a stand-in vehicle.
TestCase {
    id: test
    name: "FcModeTab"
    when: windowShown
    visible: true
    width: 1100
    height: 900

    Component {
        id: tabComp
        ModeSettingsTab {
            width: 1100
            height: 900
            controller: ModeFixture.controller
        }
    }

    function open(kind) {
        Translator.setLocaleName("en_US")
        ModeFixture.install(kind)
        const tab = createTemporaryObject(tabComp, test)
        waitForRendering(tab)
        return tab
    }
    function cleanupTestCase() { ModeFixture.uninstall() }

    function test_plane_shows_its_slots_and_follows_the_switch() {
        const tab = open("plane")
        verify(!findChild(tab, "modeFirmwareUnknown").visible)
        verify(!findChild(tab, "modeSimpleCard").visible)
        compare(findChild(tab, "modeChannelChoice").currentText, "CH8")
        compare(findChild(tab, "modeSlotChoice2").currentText, "RTL")
        verify(!findChild(tab, "modePositionBadge").visible)
        ModeFixture.setRc(8, 1700)
        ModeFixture.advance(100)
        verify(findChild(tab, "modePositionBadge").visible)
        compare(findChild(tab, "modeSlotRow4").border.width, 2)
        compare(findChild(tab, "modeSlotRow3").border.width, 1)
        ModeFixture.setRc(8, 65535) // unused: no position
        ModeFixture.advance(100)
        verify(!findChild(tab, "modePositionBadge").visible)
        compare(findChild(tab, "modeSlotRow4").border.width, 1)
    }

    function test_a_pick_shows_only_what_the_vehicle_confirmed() {
        const tab = open("plane")
        const combo = findChild(tab, "modeSlotChoice0")
        compare(combo.currentText, "FBWA")
        ModeFixture.refuseWrites(true)
        combo.activated(combo.find("RTL"))
        ModeFixture.settle()
        compare(ModeFixture.lastWrite("FLTMODE1"), 11)
        compare(combo.currentText, "FBWA")
        ModeFixture.refuseWrites(false)
        combo.activated(combo.find("Loiter"))
        ModeFixture.settle()
        compare(combo.currentText, "Loiter")
    }

    function test_copter_simple_boxes_and_save_key() {
        const tab = open("copter")
        verify(findChild(tab, "modeSimpleCard").visible)
        const boxes = [0, 1, 2, 3, 4, 5].map(i => findChild(tab, "modeSimpleBoxesBox" + i).checked)
        compare(boxes, [true, false, true, false, false, true]) // SIMPLE 37
        mouseClick(findChild(tab, "modeSimpleBoxesBox1"))
        ModeFixture.settle()
        compare(ModeFixture.lastWrite("SIMPLE"), 39)
        compare(ModeFixture.lastWrite("SUPER_SIMPLE"), 0)
        const before = ModeFixture.writeCount()
        tab.forceActiveFocus()
        keyClick(Qt.Key_S, Qt.ControlModifier)
        ModeFixture.settle()
        compare(ModeFixture.writeCount(), before + 2)
    }

    function test_unknown_firmware_offers_no_modes() {
        const tab = open("unknown")
        verify(findChild(tab, "modeFirmwareUnknown").visible)
        verify(!findChild(tab, "modeSlotsCard").visible)
        verify(!findChild(tab, "modeChannelCard").visible)
        verify(!findChild(tab, "modeSimpleCard").visible)
    }
}
