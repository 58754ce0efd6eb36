import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The failsafe tab over a stand-in plane.
TestCase {
    id: test
    name: "FailsafeTab"
    when: windowShown
    visible: true
    width: 900
    height: 1000

    Component {
        id: tabComp
        FailsafeSettingsTab {
            width: 880
            height: 980
            controller: FailsafeFixture.controller
        }
    }

    function cleanupTestCase() {
        FailsafeFixture.uninstall()
        Translator.setLocaleName("en_US")
    }

    // The stand-in vehicle switches to English; a test's language is set after it.
    function tab(params, locale) {
        FailsafeFixture.install(params)
        Translator.setLocaleName(locale || "en_US")
        const view = createTemporaryObject(tabComp, test)
        waitForRendering(view)
        return view
    }

    function test_plane_names_fill_the_cards_and_unknown_values_select_nothing() {
        const view = tab({ FS_GCS_ENABL: 2, THR_FAILSAFE: 1, THR_FS_VALUE: 950, FS_SHORT_ACTN: 7,
                           FS_LONG_TIMEOUT: 5, BATT_LOW_VOLT: 3.9, BATT_LOW_MAH: 3.9 })
        const gcs = findChild(view, "gcsFailsafeAction")
        verify(gcs.visible)
        compare(gcs.displayText, "Continue Mission")
        compare(findChild(view, "throttleFailsafeEnable").displayText, "Enabled")
        compare(findChild(view, "throttleFailsafeValue").text, "950")
        compare(findChild(view, "shortAction").currentIndex, -1)
        compare(findChild(view, "shortAction").displayText, "")
        compare(findChild(view, "longTimeout").text, "5.0")
        compare(findChild(view, "batteryLowMah").text, "3")
    }

    function test_gcs_action_waits_for_the_first_copy() {
        const view = tab({})
        verify(!findChild(view, "gcsFailsafeAction").visible)
        verify(findChild(view, "gcsFailsafeActionBusy").visible)
        compare(findChild(view, "throttleFailsafeValue").text, "975")
        compare(findChild(view, "shortTimeout").text, "1.5")
        FailsafeFixture.report("FS_GCS_ENABL", 1)
        tryVerify(() => findChild(view, "gcsFailsafeAction").visible)
        compare(findChild(view, "gcsFailsafeAction").displayText, "RTL")
    }

    function test_a_picked_choice_shows_after_the_write() {
        const view = tab({ FS_LONG_ACTN: 0 })
        const choice = findChild(view, "longAction")
        choice.activated(2)
        compare(choice.currentIndex, 0) // the vehicle's value until the write went through
        FailsafeFixture.settle()
        compare(FailsafeFixture.lastWrite("FS_LONG_ACTN"), 2)
        compare(choice.currentIndex, 2)
        compare(choice.displayText, "Glide")
    }

    function test_vehicle_reports_reach_every_number_field_but_the_focused_one() {
        const view = tab({ THR_FS_VALUE: 950, FS_SHORT_TIMEOUT: 1.5 })
        const entry = findChild(view, "throttleFailsafeValue")
        entry.forceActiveFocus()
        FailsafeFixture.report("THR_FS_VALUE", 940)
        FailsafeFixture.report("FS_SHORT_TIMEOUT", 2)
        compare(entry.text, "950")
        compare(findChild(view, "shortTimeout").text, "2.0")
        // A refused entry keeps the typed text and writes nothing.
        entry.selectAll()
        keyClick(Qt.Key_7); keyClick(Qt.Key_9); keyClick(Qt.Key_9)
        keyClick(Qt.Key_Return)
        FailsafeFixture.settle()
        compare(entry.text, "799")
        compare(FailsafeFixture.writeCount(), 0)
        // Leaving the field writes nothing and shows the vehicle's value again.
        findChild(view, "shortTimeout").forceActiveFocus()
        compare(entry.text, "940")
        compare(FailsafeFixture.writeCount(), 0)
        // An accepted entry is written to the plane's name.
        entry.forceActiveFocus()
        entry.selectAll()
        keyClick(Qt.Key_1); keyClick(Qt.Key_0); keyClick(Qt.Key_0); keyClick(Qt.Key_0)
        keyClick(Qt.Key_Return)
        FailsafeFixture.settle()
        compare(FailsafeFixture.lastWrite("THR_FS_VALUE"), 1000)
        compare(entry.text, "1000")
    }

    function test_chinese_texts() {
        const view = tab({ FS_GCS_ENABL: 2 }, "zh_CN")
        compare(findChild(view, "gcsFailsafeAction").displayText, "自动模式继续任务")
    }
}
