import QtQuick
import QtQuick.Controls
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The about page, the feedback form and the update dialogs, on the settings fixture's hub and a
// loopback manifest server (the running build is 104 there).
TestCase {
    id: tc
    name: "AboutFeedback"
    when: windowShown
    visible: true
    width: 1024
    height: 700

    Component { id: aboutComp; AboutView { width: 1024; height: 700 } }
    Component { id: feedbackComp; FeedbackView { width: 1024; height: 700 } }
    Component { id: hostComp; UpdateDialogHost { anchors.fill: parent } }

    function init() {
        AppState.updateLanguageCode("en_US")
    }

    // No check may still be running when the test log closes: a new, idle service replaces the last.
    function cleanupTestCase() {
        SettingsFixture.updates("{}")
    }

    function tileValue(page, name) {
        return findChild(findChild(page, name), "tileValue").text
    }

    function test_aboutShowsVersionYearAndLocksTheUpdateTileWhileChecking() {
        const service = SettingsFixture.updates('{"buildNumber":"104"}', true)
        const hub = SettingsFixture.hub()
        const page = createTemporaryObject(aboutComp, tc, { controller: hub })
        compare(tileValue(page, "versionTile"), hub.appVersion)
        compare(tileValue(page, "buildTile"), hub.buildNumber)
        const year = String(new Date().getFullYear())
        verify(tileValue(page, "copyrightTile").indexOf(year) >= 0)
        verify(tileValue(page, "copyrightTile").indexOf("{year}") < 0)

        const tile = findChild(page, "updateTile")
        verify(tile.enabled)
        verify(!findChild(tile, "tileSpinner").visible)
        mouseClick(tile)
        verify(service.isChecking)
        verify(!tile.enabled)
        verify(findChild(tile, "tileSpinner").visible)
        mouseClick(tile) // ignored while checking
    }

    function test_upToDateDialogAfterACheckOnRequest() {
        const service = SettingsFixture.updates('{"buildNumber":"104"}')
        const page = createTemporaryObject(aboutComp, tc, { controller: SettingsFixture.hub() })
        const host = createTemporaryObject(hostComp, tc, { service: service })
        mouseClick(findChild(page, "updateTile"))
        tryCompare(service, "noUpdateDialogOpen", true, 5000)
        tryVerify(function() { return findChild(host, "noUpdateOk") !== null && findChild(host, "noUpdateOk").visible })
        mouseClick(findChild(host, "noUpdateOk"))
        compare(service.noUpdateDialogOpen, false)
        verify(findChild(page, "updateTile").enabled)
    }

    function test_updateDialogLayoutsAndTheForcedVariant() {
        const service = SettingsFixture.updates(
            '{"buildNumber":"105","isForceUpdate":true,"cnUpdateDescription":"修复","updateDescription":"Fixes"}')
        const host = createTemporaryObject(hostComp, tc, { service: service })
        SettingsFixture.hub().checkForUpdates()
        tryCompare(service, "updateDialogOpen", true, 5000)
        const later = findChild(host, "updateLaterButton")
        const now = findChild(host, "updateNowButton")
        tryVerify(function() { return now.visible })
        verify(!later.visible)
        verify(findChild(host, "buildBadge").visible) // landscape window
        verify(!findChild(host, "newVersionBox").visible)
        verify(findChild(host, "whatsNewBox").visible)
        mouseClick(tc, 5, 5) // beside a forced dialog: stays
        verify(service.updateDialogOpen)
        mouseClick(now)
        compare(service.updateDialogOpen, false)
    }

    function test_feedbackFormChecksAndKeepsTheReport() {
        SettingsFixture.updates('{}', true)
        const hub = SettingsFixture.hub()
        const page = createTemporaryObject(feedbackComp, tc, { controller: hub })
        const before = SettingsFixture.feedbackFileCount()
        const backs = SettingsFixture.backCount()
        mouseClick(findChild(page, "titleSubmit"))
        verify(findChild(page, "titleError").visible)
        verify(findChild(page, "contentError").visible)
        verify(!findChild(page, "contactError").visible)
        compare(findChild(page, "titleError").text, "Please enter feedback title")

        mouseClick(findChild(page, "chip_question"))
        compare(hub.feedbackType, "question")
        findChild(page, "titleField").text = "Map"
        findChild(page, "contentArea").text = "It stops"
        findChild(page, "contactField").text = " a@b.co"
        mouseClick(findChild(page, "titleSubmit"))
        verify(!findChild(page, "titleError").visible)
        compare(findChild(page, "contactError").text, "Please enter a valid email address")
        compare(SettingsFixture.feedbackFileCount(), before)

        findChild(page, "contactField").text = "a@b.co"
        findChild(page, "submitButton").clicked() // the bottom button does the same

        compare(SettingsFixture.feedbackFileCount(), before + 1)
        compare(SettingsFixture.backCount(), backs + 1)
    }
}
