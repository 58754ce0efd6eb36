import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The flight records list and playback to look at by eye (not part of the test run):
//   DISPLAY=:61 build/default/bin/tst_quick -input tests/quick/harness/harness_flight_records.qml (LANG=zh_CN.UTF-8 for Chinese)
// Tiles come from AppState's map source; point it at the loopback tile server for real tiles.
// It prints "SHOT <name>" each time a scene is ready and holds it for holdMs.
TestCase {
    id: harness
    name: "FlightRecordsHarness"
    when: windowShown
    visible: true
    width: FlightRecordsFixture.harnessSize.width
    height: FlightRecordsFixture.harnessSize.height

    readonly property int holdMs: 2500

    Component { id: listComp; FlightRecordsView { width: harness.width; height: harness.height } }
    Component { id: playComp; FlightPlaybackView { width: harness.width; height: harness.height } }
    // The application's toast overlay, above the pages.
    Toasts { anchors.fill: parent; z: 1000 }

    function shot(page, name) {
        waitForRendering(page)
        wait(600)
        console.log("SHOT " + name)
        wait(holdMs)
    }

    function test_scenes() {
        Translator.setLocaleName(Qt.locale().name.startsWith("zh") ? "zh_CN" : "en_US")

        FlightRecordsFixture.reset()
        let c = FlightRecordsFixture.records()
        let page = createTemporaryObject(listComp, harness, { controller: c })
        tryCompare(c, "isLoading", false)
        shot(page, "list-empty")
        page.destroy()
        wait(100)

        FlightRecordsFixture.addFlights(21)
        c = FlightRecordsFixture.records()
        page = createTemporaryObject(listComp, harness, { controller: c })
        tryCompare(c, "isLoading", false)
        shot(page, "list")
        findChild(page, "recordList").positionViewAtEnd()
        shot(page, "list-end")
        findChild(page, "recordList").positionViewAtBeginning()
        waitForRendering(page)
        mouseClick(findChild(findChild(page, "recordList").itemAtIndex(0), "deleteButton"))
        shot(page, "list-delete-dialog")
        page.destroy()
        wait(100)

        const id = FlightRecordsFixture.addTrackFlight(90)
        const p = FlightRecordsFixture.playback()
        page = createTemporaryObject(playComp, harness, { controller: p, routeArguments: id })
        tryCompare(p, "isLoading", false)
        wait(1500)
        p.seekTo(0.3)
        shot(page, "playback")
        p.setPlaybackSpeed(8.0)
        p.toggleFollowAircraft()
        p.startPlayback()
        wait(1500)
        p.pausePlayback()
        shot(page, "playback-follow")
        p.updatePanelPosition(500)
        p.snapPanel(1000)
        wait(400)
        shot(page, "playback-panel-right")
        page.destroy()
        wait(100)

        // A plane without air speed, pitch and vertical speed: those values read "--".
        const gaps = FlightRecordsFixture.addTrackFlight(60, true)
        const g = FlightRecordsFixture.playback()
        page = createTemporaryObject(playComp, harness, { controller: g, routeArguments: gaps })
        tryCompare(g, "isLoading", false)
        wait(1500)
        g.seekTo(0.3)
        shot(page, "playback-missing-quantities")
        page.destroy()
        wait(100)

        // Writing fails as on a full disk: told once; then space returns and it is told again.
        FlightRecordsFixture.reset()
        FlightRecordsFixture.recordOnFullDisk()
        c = FlightRecordsFixture.records()
        page = createTemporaryObject(listComp, harness, { controller: c })
        tryCompare(c, "isLoading", false)
        shot(page, "list-full-disk")
        FlightRecordsFixture.freeDisk()
        wait(6000)
        shot(page, "list-disk-free-again")
        page.destroy()
        wait(2500)

        // A newer program's file: recording off, said plainly, its flights still listed.
        FlightRecordsFixture.openNewerFile()
        c = FlightRecordsFixture.records()
        page = createTemporaryObject(listComp, harness, { controller: c })
        tryCompare(c, "isLoading", false)
        shot(page, "list-newer-file")
        page.destroy()
        wait(3500)

        // A damaged file: moved aside, a new one started, the user told where the old one is.
        FlightRecordsFixture.openDamagedFile()
        c = FlightRecordsFixture.records()
        page = createTemporaryObject(listComp, harness, { controller: c })
        tryCompare(c, "isLoading", false)
        shot(page, "list-damaged-file")
        page.destroy()
        wait(100)
    }
}
