import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// A flight recorded by the application itself and played back: the real route table and
// services, linked over TCP to the simulated vehicle (which circles at 20 m/s), then
// disconnected; the flight is listed with a plausible time and distance (the samples start once
// the vehicle reports a position, so the speed over the whole time is below 20 m/s) and plays back.
// SKYVANE_E2E_FLIGHT_S sets the flight's length (10 s by default; 30 for the full run) and
// SKYVANE_E2E_SHOTS a folder for screenshots of the list and playback (SKYVANE_TILE_URL: map tiles
// from the loopback tile server).
Item {
    id: shell
    width: 1280
    height: 800

    RouteNavigator {
        id: nav
        anchors.fill: parent
        router: Router
    }
    Toasts { anchors.fill: parent; z: 1000 }

    TestCase {
        name: "FlightRecordedAndPlayedBack"
        when: windowShown

        readonly property int flightSeconds: Number(AppSim.env("SKYVANE_E2E_FLIGHT_S", "10"))
        readonly property string shots: AppSim.env("SKYVANE_E2E_SHOTS", "")

        function shot(name) {
            if (shots.length === 0)
                return
            waitForRendering(shell)
            wait(800)
            grabImage(shell).save(shots + "/" + Translator.localeName + "-" + name + ".png")
        }

        // "1min5s" / "45s" / "1分钟5秒" -> seconds; "1.23km" / "812.3m" -> metres.
        function seconds(text) {
            const m = /^(?:(\d+)(?:min|分钟))?(?:(\d+)(?:s|秒))?$/.exec(text)
            return Number(m[1] || 0) * 60 + Number(m[2] || 0)
        }
        function metres(text) {
            return text.endsWith("km") ? parseFloat(text) * 1000 : parseFloat(text)
        }

        function initTestCase() {
            Translator.setLocaleName(Qt.locale().name.startsWith("zh") ? "zh_CN" : "en_US")
            verify(AppSim.initApplication())
            if (AppSim.env("SKYVANE_TILE_URL").length > 0)
                AppSim.useTileServer(AppSim.env("SKYVANE_TILE_URL"))
            Router.offAllNamed("/home")
            tryCompare(nav, "busy", false)
        }

        function cleanupTestCase() { AppSim.disconnectSim() }

        function test_recordListAndPlay() {
            verify(AppSim.connectSim([]))
            tryVerify(() => AppSim.isConnected(), 20000)
            wait(flightSeconds * 1000)
            AppSim.disconnectSim()
            verify(!AppSim.isConnected())

            verify(Router.toNamed("/flight_records"))
            tryVerify(() => nav.currentItem && nav.currentItem.objectName === "flightRecordsView")
            tryCompare(nav, "busy", false)
            const listPage = nav.currentItem
            tryCompare(listPage.controller, "isLoading", false, 10000)
            const list = findChild(listPage, "recordList")
            tryVerify(() => list.count >= 1)
            waitForRendering(list)
            const card = list.itemAtIndex(0)
            const duration = seconds(card.durationText)
            const distance = metres(card.distanceText)
            console.log("recorded flight: " + card.durationText + " (" + duration + " s), " + card.distanceText)
            verify(duration >= flightSeconds - 3 && duration <= flightSeconds + 1, "duration " + duration)
            verify(distance / Math.max(1, duration) > 8 && distance / Math.max(1, duration) < 28,
                   "distance " + distance + " m in " + duration + " s")
            shot("list")

            mouseClick(card, 300, 20)
            tryVerify(() => nav.currentItem && nav.currentItem.objectName === "flightPlaybackView")
            const play = nav.currentItem.controller
            tryCompare(play, "isLoading", false, 10000)
            verify(play.trackPointCount > duration, "points " + play.trackPointCount)
            tryVerify(() => findChild(nav.currentItem, "playbackMap") !== null)
            tryCompare(nav, "busy", false)
            waitForRendering(nav.currentItem)
            play.setPlaybackSpeed(8.0)
            mouseClick(findChild(nav.currentItem, "playButton"))
            verify(play.isPlaying)
            tryVerify(() => play.progress > 0.3, 10000)
            play.pausePlayback()
            shot("playback")
            play.startPlayback()
            tryVerify(() => !play.isPlaying && play.progress === 1, 15000)
            compare(play.currentIndex, play.trackPointCount - 1)

            Router.back()
            tryVerify(() => nav.currentItem && nav.currentItem.objectName === "flightRecordsView")
        }
    }
}
