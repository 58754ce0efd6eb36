import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Window
import QtMultimedia
import Skyvane
import Skyvane.Core

// The floating RTSP window (a 240 x 180 box dragged by any point of it) and, while the controller
// is in full screen, the full-screen view over the whole application window.
Item {
    id: root
    objectName: "rtspFloatingWindow"
    required property RtspFloatingController controller

    // The frames go to whichever picture is shown.
    function attachSink() {
        root.controller.setVideoSink(root.controller.isFullScreen ? fullVideo.videoSink : video.videoSink)
    }
    Component.onCompleted: {
        root.controller.placeClearOfStatusBar(root.width)
        attachSink()
    }
    Connections {
        target: root.controller
        function onIsFullScreenChanged() { root.attachSink() }
    }
    FullScreenWindowMode { active: root.controller.isFullScreen }

    // Shadow under the box.
    Rectangle {
        visible: box.visible
        x: box.x - 2
        y: box.y + 2
        width: box.width + 4
        height: box.height + 4
        radius: 10
        color: Theme.videoShadow
    }

    Rectangle {
        id: box
        objectName: "rtspBox"
        visible: !root.controller.isFullScreen
        x: root.controller.position.x
        y: root.controller.position.y
        width: root.controller.size.width
        height: root.controller.size.height
        radius: 8
        color: Theme.videoBackground
        clip: true

        DragHandler {
            id: drag
            objectName: "rtspDrag"
            target: null
            property vector2d last: Qt.vector2d(0, 0)
            onActiveChanged: last = Qt.vector2d(0, 0)
            onTranslationChanged: {
                const d = Qt.vector2d(translation.x - last.x, translation.y - last.y)
                last = Qt.vector2d(translation.x, translation.y)
                root.controller.dragBy(d.x, d.y, root.width, root.height)
            }
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            // Header.
            Rectangle {
                objectName: "rtspHeader"
                Layout.fillWidth: true
                Layout.preferredHeight: 32
                color: Theme.videoHeader
                radius: 8
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 8; color: parent.color }
                Label {
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "RTSP"
                    color: Theme.onVideo
                    font.pixelSize: 12
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    VideoIconButton {
                        objectName: "rtspPlayPause"
                        icon: root.controller.isPlaying ? "pause" : "play_arrow"
                        onClicked: root.controller.togglePlayPause()
                    }
                    VideoIconButton {
                        objectName: "rtspFullScreen"
                        icon: "fullscreen"
                        onClicked: root.controller.toggleFullScreen()
                    }
                    VideoIconButton {
                        objectName: "rtspClose"
                        icon: "close"
                        onClicked: root.controller.closeWindow()
                    }
                }
            }

            // Video area: picture, spinner, error.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                VideoOutput {
                    id: video
                    objectName: "rtspVideo"
                    anchors.fill: parent
                    visible: root.controller.isInitialized
                    fillMode: VideoOutput.PreserveAspectFit
                }
                VideoStateLayers {
                    anchors.fill: parent
                    controller: root.controller
                }
            }
        }
    }

    // Full screen.
    Rectangle {
        objectName: "rtspFullScreenView"
        anchors.fill: parent
        visible: root.controller.isFullScreen
        color: Theme.videoBackground
        VideoOutput {
            id: fullVideo
            objectName: "rtspFullScreenVideo"
            anchors.fill: parent
            visible: root.controller.isInitialized
            fillMode: VideoOutput.PreserveAspectFit
        }
        VideoStateLayers {
            anchors.fill: parent
            controller: root.controller
        }
        VideoIconButton {
            objectName: "rtspExitFullScreen"
            anchors.top: parent.top
            anchors.topMargin: 40
            anchors.right: parent.right
            anchors.rightMargin: 20
            icon: "fullscreen_exit"
            iconSize: 32
            onClicked: root.controller.toggleFullScreen()
        }
        // Escape leaves full screen too.
        focus: visible
        Keys.onEscapePressed: root.controller.toggleFullScreen()
    }
}
