import QtQuick
import QtQuick.Controls
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The voice page on a recording speech engine (VoiceFixture) and the process's AppState.
Item {
    width: 1024
    height: 700

    TestCase {
        id: test
        name: "VoiceSettingsPage"
        when: windowShown
        visible: true
        width: 1024
        height: 700

        Component { id: pageComp; VoiceSettingsView { width: 1024; height: 700 } }

        function init() { Translator.setLocaleName("en_US") }
        function cleanup() { VoiceFixture.uninstall() }

        function openPage(languages, error) {
            VoiceFixture.install(languages, error || "")
            const page = createTemporaryObject(pageComp, test)
            verify(page)
            tryCompare(page.pageState, "isLoadingLanguages", false)
            waitForRendering(page)
            return page
        }

        function test_language_entries_data() {
            return [
                {tag: "listed", languages: ["de-DE", "en-US"], error: "", labels: ["Auto (Follow System)", "de-DE", "en-US"]},
                {tag: "empty", languages: [], error: "", labels: ["Auto (Follow System)", "中文 (简体)", "English (US)"]},
                {tag: "error", languages: ["de-DE"], error: "no engine", labels: ["Auto (Follow System)", "中文 (简体)", "English (US)"]},
            ]
        }
        function test_language_entries(data) {
            const page = openPage(data.languages, data.error)
            const choice = findChild(page, "languageChoice")
            compare(choice.count, data.labels.length)
            for (let i = 0; i < data.labels.length; ++i)
                compare(choice.textAt(i), data.labels[i])
            compare(choice.currentIndex, 0)
            compare(VoiceFixture.languageRequests(), 1)
        }

        function test_unknown_stored_language_selects_nothing() {
            VoiceFixture.install(["en-US"], "")
            AppState.ttsLanguage = "fr-FR"
            const page = createTemporaryObject(pageComp, test)
            tryCompare(page.pageState, "isLoadingLanguages", false)
            const choice = findChild(page, "languageChoice")
            compare(choice.currentIndex, -1)
            compare(choice.displayText, "")
        }

        function test_speech_off_hides_two_sections() {
            const page = openPage(["en-US"])
            for (const name of ["basicSection", "customSection", "alertsSection", "announceSection"])
                verify(findChild(page, name).visible, name)
            mouseClick(findChild(page, "ttsSwitch"))
            compare(AppState.isTtsEnabled, false)
            verify(findChild(page, "basicSection").visible)
            verify(!findChild(page, "customSection").visible)
            verify(!findChild(page, "alertsSection").visible)
            verify(findChild(page, "announceSection").visible)
            mouseClick(findChild(page, "ttsSwitch"))
            verify(findChild(page, "customSection").visible)
        }

        function test_add_and_delete_an_alert() {
            const page = openPage(["en-US"])
            mouseClick(findChild(page, "addAlertButton"))
            const dialog = findChild(page, "customAlertDialog")
            tryCompare(dialog, "opened", true)
            compare(findChild(dialog, "thresholdBoxText").text, "0")
            mouseClick(findChild(dialog, "alertSaveButton"))
            tryCompare(dialog, "visible", false)
            compare(AppState.customAlerts.length, 1)
            const row = findChild(page, "alertRow0")
            verify(row)
            compare(findChild(row, "alertName").text, "Custom Alert")
            compare(findChild(row, "alertDescription").text, "Air Speed > 0.0")

            const flick = findChild(page, "voiceFlick")
            flick.contentY = flick.contentHeight - flick.height
            waitForRendering(page)
            mouseClick(findChild(row, "deleteAlertButton"))
            compare(page.pageState.pendingDeleteIndex, 0)
            let question = null
            const loader = findChild(page, "deleteAlertLoader")
            tryVerify(function() { question = loader.item; return question && question.opened })
            compare(findChild(question, "confirmOkButton").text, "Delete")
            mouseClick(findChild(question, "confirmOkButton"))
            tryCompare(AppState.customAlerts, "length", 0)
            tryVerify(function() { return findChild(page, "alertRow0") === null })
            tryCompare(loader, "item", null)
        }
    }
}
