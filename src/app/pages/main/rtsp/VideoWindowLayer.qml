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

    Loader {
        objectName: "rtspWindowLoader"
        anchors.fill: parent
        active: VideoWindows.rtsp !== null
        sourceComponent: RtspFloatingWindow {
            controller: VideoWindows.rtsp
        }
    }
}
