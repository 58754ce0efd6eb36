import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The flight records list and the playback screen on the fixture's temporary database.
TestCase {
    id: tc
    name: "FlightRecordsPages"
    when: windowShown
    visible: true
    width: 1200
    height: 740

    Component { id: listComp; FlightRecordsView { width: 1200; height: 740 } }
    Component { id: playComp; FlightPlaybackView { width: 1200; height: 740 } }

    function init() {
        Translator.setLocaleName("en_US")
        FlightRecordsFixture.reset()
    }

    function test_emptyList() {
        const c = FlightRecordsFixture.records()
        const page = createTemporaryObject(listComp, tc, { controller: c })
        tryCompare(c, "isLoading", false)
        verify(findChild(page, "emptyView").visible)
        verify(!findChild(page, "recordList").visible)
    }

    function test_listFooterAndOpen() {
        FlightRecordsFixture.addFlights(21)
        const c = FlightRecordsFixture.records()
        const page = createTemporaryObject(listComp, tc, { controller: c })
        tryCompare(c, "isLoading", false)
        const list = findChild(page, "recordList")
        verify(list.visible)
        compare(list.count, 20)
        list.positionViewAtEnd()
        waitForRendering(list)
        tryVerify(() => findChild(list, "loadMoreButton") !== null && findChild(list, "loadMoreButton").visible)
        mouseClick(findChild(list, "loadMoreButton"))
        tryCompare(list, "count", 21)
        list.positionViewAtEnd()
        tryVerify(() => findChild(list, "noMoreLabel").visible)

        list.positionViewAtBeginning()
        waitForRendering(list)
        const first = list.itemAtIndex(0)
        compare(findChild(first, "cardTitle").text, "#1")
        mouseClick(first, 200, 20)
        compare(FlightRecordsFixture.lastOpened, "flight-21")
    }

    function test_playbackLoadsAndPlays() {
        const id = FlightRecordsFixture.addTrackFlight(12)
        const c = FlightRecordsFixture.playback()
        const page = createTemporaryObject(playComp, tc, { controller: c, routeArguments: id })
        tryCompare(c, "isLoading", false)
        compare(c.trackPointCount, 120)
        tryVerify(() => findChild(page, "playbackMap") !== null)
        compare(findChild(page, "totalTimeText").text, "0:11")
        compare(findChild(page, "playButton").contentItem.name, "play_arrow")
        const play = findChild(page, "playButton")
        waitForRendering(page)
        mouseClick(play)
        verify(c.isPlaying, "play at " + play.mapToItem(null, 0, 0))
        tryVerify(() => c.currentTime > 0)
        mouseClick(findChild(page, "playButton"))
        verify(!c.isPlaying)
        compare(FlightRecordsFixture.closes, 0)
    }

    function test_playbackWithoutArgumentCloses() {
        const c = FlightRecordsFixture.playback()
        createTemporaryObject(playComp, tc, { controller: c })
        compare(FlightRecordsFixture.closes, 1)
        verify(!c.isLoading)
    }
}
