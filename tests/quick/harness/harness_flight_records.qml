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
    width: 1200
    height: 740

    readonly property int holdMs: 2500

    Component { id: listComp; FlightRecordsView { width: 1200; height: 740 } }
    Component { id: playComp; FlightPlaybackView { width: 1200; height: 740 } }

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
    }
}
