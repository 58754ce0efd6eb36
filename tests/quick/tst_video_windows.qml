import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The floating video windows as the user sees them: the RTSP window on a fake player (header,
// error layer and retry, close) and the OpenIPC window and page (notice, settings dialog, full
// screen, close; start and stop on the page).
TestCase {
    id: test
    name: "VideoWindows"
    when: windowShown
    visible: true
    width: 800
    height: 600

    Component { id: rtspComp; RtspFloatingWindow { width: 800; height: 600 } }
    Component { id: openipcComp; OpenipcFloatingWindow { width: 800; height: 600 } }
    Component { id: pageComp; OpenipcViewPage { width: 800; height: 600 } }

    // The windows' fixed texts are checked in Chinese, as the app shows them there.
    function init() { Translator.setLocaleName("zh_CN") }
    function cleanup() { Translator.setLocaleName("en_US") }

    function child(root, name) {
        let found = null
        tryVerify(function() { found = findChild(root, name); return found !== null }, 2000, name)
        return found
    }

    function test_rtspHeaderPlaysAndCloses() {
        const c = VideoFixture.rtsp("")
        const w = createTemporaryObject(rtspComp, test, { controller: c })
        tryCompare(c, "isPlaying", true)
        const header = child(w, "rtspHeader")
        verify(header.visible)
        compare(header.height, 32)
        const box = child(w, "rtspBox")
        compare(Qt.point(box.x, box.y), Qt.point(20, 68)) // under the status bar across the top
        compare(box.width, 240)
        verify(!child(w, "rtspError").visible)
        verify(!child(w, "rtspSpinner").visible)

        const closed = signalSpy.createObject(test, { target: c, signalName: "closed" })
        mouseClick(child(w, "rtspClose"))
        compare(closed.count, 1)
        compare(VideoFixture.playerCalls(), ["initialize", "volume:0", "play", "pause", "release"])
    }

    // The window opens clear of the status bar, wherever the bar is; a moved window stays.
    function test_rtspOpensClearOfTheStatusBar() {
        const cases = [{ vertical: false, left: true, at: Qt.point(20, 68) },
                       { vertical: true, left: true, at: Qt.point(300, 20) },
                       { vertical: true, left: false, at: Qt.point(20, 20) }]
        for (let i = 0; i < cases.length; ++i) {
            AppState.isVerticalStatusBar = cases[i].vertical
            AppState.isStatusBarOnLeft = cases[i].left
            const w = createTemporaryObject(rtspComp, test, { controller: VideoFixture.rtsp("") })
            const box = child(w, "rtspBox")
            compare(Qt.point(box.x, box.y), cases[i].at, "case " + i)
            w.destroy()
        }
        AppState.isVerticalStatusBar = false
        AppState.isStatusBarOnLeft = true
        const c = VideoFixture.rtsp("")
        c.dragBy(100, 50, 800, 600)
        const w = createTemporaryObject(rtspComp, test, { controller: c })
        compare(Qt.point(child(w, "rtspBox").x, child(w, "rtspBox").y), Qt.point(120, 70))
    }

    function test_rtspErrorLayerAndRetry() {
        const c = VideoFixture.rtsp("Could not open resource")
        const w = createTemporaryObject(rtspComp, test, { controller: c })
        const error = child(w, "rtspError")
        tryCompare(error, "visible", true)
        // A short reason in the user's language, whole (the engine's text only goes to the log).
        compare(child(w, "rtspErrorText").text, "无法连接摄像头")
        verify(!child(w, "rtspErrorText").truncated)
        verify(!child(w, "rtspSpinner").visible)

        mouseClick(child(w, "rtspRetry"))
        tryCompare(c, "isPlaying", true)
        compare(VideoFixture.playerCount, 2) // a new player after the failed one
        verify(!error.visible)

        // The stream drops: the error layer again, with the fixed text.
        VideoFixture.playerError("Connection lost")
        tryCompare(error, "visible", true)
        compare(child(w, "rtspErrorText").text, "播放错误")
        mouseClick(child(w, "rtspRetry"))
        tryCompare(error, "visible", false)
        compare(VideoFixture.playerCount, 2) // the player that came up is played again
    }

    function test_openipcWindowSettingsFullScreenAndClose() {
        const c = VideoFixture.openipcWindow()
        const w = createTemporaryObject(openipcComp, test, { controller: c })
        verify(c.videoView !== null) // started by its first showing
        const box = child(w, "openipcBox")
        compare(Qt.point(box.x, box.y), Qt.point(20, 20))
        compare(box.width, 240)
        compare(child(box, "openipcNotice").text, "当前平台不支持OpenIPC视图")

        mouseClick(child(w, "openipcSettings"))
        const dialog = child(w, "openipcSettingsDialog")
        tryCompare(dialog, "opened", true)
        verify(c.settingsDialog !== null)
        mouseClick(child(dialog.contentItem, "openipcSettingsCancel"))
        tryCompare(dialog, "visible", false)
        compare(c.settingsDialog, null)

        mouseClick(child(w, "openipcFullScreen"))
        const page = child(w, "openipcFullScreenPage")
        tryCompare(page, "opened", true)
        verify(!box.visible)
        mouseClick(child(page.contentItem, "openipcExitFullScreen"))
        tryCompare(page, "visible", false)
        verify(box.visible)
        compare(Qt.point(box.x, box.y), Qt.point(20, 20))

        mouseClick(child(w, "openipcClose"))
        compare(VideoFixture.closeCount, 1)
    }

    function test_openipcPageStartAndStopFollowIsPlaying() {
        const c = VideoFixture.openipcPage()
        const page = createTemporaryObject(pageComp, test, { controller: c })
        const start = child(page, "openipcStartButton")
        const stop = child(page, "openipcStopButton")
        verify(start.enabled)
        verify(!stop.enabled)
        mouseClick(start)
        verify(!start.enabled)
        verify(stop.enabled)
        mouseClick(stop)
        verify(start.enabled)
        compare(child(page, "openipcNotice").visible, true)
        compare(start.text, "开始视频")
        // The same page in English.
        Translator.setLocaleName("en_US")
        compare(start.text, "Start Video")
        compare(stop.text, "Stop Video")
        compare(child(page, "openipcNotice").text, "OpenIPC video is not supported on this platform")
    }

    Component { id: signalSpy; SignalSpy { } }
}
