import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The playback control bar: play/pause, current time, progress slider, total time and speed.
Rectangle {
    id: bar
    required property FlightPlaybackController controller
    color: Theme.surface
    Rectangle { width: parent.width; height: 1; color: Theme.divider }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 16

        RoundButton {
            objectName: "playButton"
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            background: Rectangle { radius: 18; color: Theme.primary }
            contentItem: AppIcon {
                name: bar.controller.isPlaying ? "pause" : "play_arrow"
                size: 22
                color: Theme.onPrimary
            }
            onClicked: bar.controller.togglePlayback()
        }
        Label {
            objectName: "currentTimeText"
            Layout.preferredWidth: 64
            horizontalAlignment: Text.AlignHCenter
            text: bar.controller.currentTimeText
            color: Theme.onSurface
        }
        Slider {
            id: slider
            objectName: "progressSlider"
            Layout.fillWidth: true
            from: 0
            to: 1
            enabled: bar.controller.hasRecord && bar.controller.trackPointCount > 0
            value: enabled ? Math.max(0, Math.min(1, bar.controller.progress)) : 0
            onMoved: bar.controller.seekTo(value)
            background: Rectangle {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: slider.availableWidth
                height: 4
                radius: 2
                color: Theme.background
                Rectangle {
                    width: slider.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: Theme.primary
                }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: 12
                height: 12
                radius: 6
                color: Theme.primary
                Rectangle {
                    anchors.centerIn: parent
                    width: 32; height: 32; radius: 16
                    color: Theme.alpha(Theme.primary, 15)
                    visible: slider.pressed
                }
            }
        }
        Label {
            objectName: "totalTimeText"
            Layout.preferredWidth: 64
            horizontalAlignment: Text.AlignHCenter
            text: bar.controller.totalTimeText
            color: Theme.onSurface
        }
        ComboBox {
            id: speed
            objectName: "speedSelector"
            Layout.preferredWidth: 84
            Layout.preferredHeight: 32
            model: bar.controller.playbackSpeeds
            displayText: "x" + bar.controller.playbackSpeed.toFixed(1)
            currentIndex: bar.controller.playbackSpeeds.indexOf(bar.controller.playbackSpeed)
            onActivated: (index) => bar.controller.setPlaybackSpeed(bar.controller.playbackSpeeds[index])
            background: Rectangle { radius: 8; color: Theme.alpha(Theme.primary, 10) }
            delegate: ItemDelegate {
                required property var modelData
                required property int index
                width: speed.width
                text: "x" + Number(modelData).toFixed(1)
                highlighted: speed.highlightedIndex === index
            }
            contentItem: Label {
                leftPadding: 10
                text: speed.displayText
                color: Theme.primary
                font.weight: Font.DemiBold
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
