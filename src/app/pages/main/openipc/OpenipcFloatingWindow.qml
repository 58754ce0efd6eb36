import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The floating OpenIPC window over the map: dragged with one pointer, resized with a pinch,
// full screen, link settings and close from its header. While full screen the box is hidden and
// the video shows on a full-screen page over the whole application window.
Item {
    id: root
    objectName: "openipcFloatingWindow"
    required property OpenipcFloatingController controller

    Component.onCompleted: root.controller.ensureStarted()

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
        objectName: "openipcBox"
        visible: !root.controller.isFullScreen
        x: root.controller.position.x
        y: root.controller.position.y
        width: root.controller.currentSize.width
        height: root.controller.currentSize.height
        radius: 8
        color: Theme.videoBackground
        clip: true

        DragHandler {
            objectName: "openipcDrag"
            target: null
            maximumPointCount: 1
            property vector2d last: Qt.vector2d(0, 0)
            onActiveChanged: last = Qt.vector2d(0, 0)
            onTranslationChanged: {
                const d = Qt.vector2d(translation.x - last.x, translation.y - last.y)
                last = Qt.vector2d(translation.x, translation.y)
                root.controller.dragBy(d.x, d.y, root.width, root.height)
            }
        }
        PinchHandler {
            objectName: "openipcPinch"
            target: null
            // Active only with two pointers or more, so both calls report two.
            minimumPointCount: 2
            onActiveChanged: if (active) root.controller.pinchStarted(2)
            onActiveScaleChanged: if (active) root.controller.pinchUpdated(activeScale, 2)
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Rectangle {
                objectName: "openipcHeader"
                Layout.fillWidth: true
                Layout.preferredHeight: 32
                color: Theme.videoHeader
                radius: 8
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 8; color: parent.color }
                Label {
                    anchors.left: parent.left
                    anchors.leftMargin: 8
                    anchors.right: buttons.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "OpenIPC"
                    color: Theme.onVideo
                    font.pixelSize: 12
                    elide: Text.ElideRight
                }
                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    VideoIconButton {
                        objectName: "openipcFullScreen"
                        icon: "fullscreen"
                        iconSize: 14
                        onClicked: root.controller.toggleFullScreen()
                    }
                    VideoIconButton {
                        objectName: "openipcSettings"
                        icon: "settings"
                        iconSize: 14
                        onClicked: root.controller.openSettings()
                    }
                    VideoIconButton {
                        objectName: "openipcClose"
                        icon: "close"
                        iconSize: 14
                        onClicked: root.controller.closeWindow()
                    }
                }
            }

            OpenipcView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: root.controller.videoView !== null
                viewState: root.controller.videoView
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: root.controller.videoView === null
                color: Theme.videoBackground
            }
        }
    }

    // The full-screen page.
    FullScreenWindowMode { active: root.controller.isFullScreen }
    Popup {
        objectName: "openipcFullScreenPage"
        parent: T.Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: true
        closePolicy: Popup.CloseOnEscape
        visible: root.controller.isFullScreen
        onClosed: if (root.controller.isFullScreen) root.controller.toggleFullScreen()
        background: Rectangle { color: Theme.videoBackground }

        Item {
            anchors.fill: parent
            OpenipcView {
                anchors.centerIn: parent
                width: parent.width
                height: parent.height
                visible: root.controller.videoView !== null
                viewState: root.controller.videoView
            }
            Label {
                anchors.centerIn: parent
                visible: root.controller.videoView === null
                text: I18n.t("openipc.window.no_view")
                color: Theme.onVideo
            }
            VideoIconButton {
                objectName: "openipcExitFullScreen"
                anchors.top: parent.top
                anchors.topMargin: 20
                anchors.right: parent.right
                anchors.rightMargin: 20
                icon: "fullscreen_exit"
                iconSize: 32
                onClicked: root.controller.toggleFullScreen()
            }
        }
    }

    OpenIPCSettingsDialog { settings: root.controller.settingsDialog }
}
