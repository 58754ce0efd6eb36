import QtQuick
import Skyvane
import Skyvane.Core

// The floating video windows above every page: the shell's overlay for them. Takes no input
// itself; only a window on it does.
Item {
    id: layer
    objectName: "videoWindowLayer"

    Component.onCompleted: VideoWindows.attachOverlay(layer)
    Component.onDestruction: VideoWindows.detachOverlay(layer)

    // The window, and the multimedia module it is built on, are loaded when a stream is opened,
    // not while the shell starts.
    Loader {
        id: rtspWindow
        objectName: "rtspWindowLoader"
        anchors.fill: parent
        function follow() {
            if (VideoWindows.rtsp)
                setSource("RtspFloatingWindow.qml", { controller: VideoWindows.rtsp })
            else
                source = ""
        }
        Component.onCompleted: follow()
        Connections {
            target: VideoWindows
            function onRtspChanged() { rtspWindow.follow() }
        }
    }
}
