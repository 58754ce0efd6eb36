import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The running accelerometer calibration: the position the vehicle asks for, its picture (turning
// slowly inside a pulsing ring while the vehicle is busy), the status line and Cancel / Next.
Rectangle {
    id: card
    required property AccelerometerCalibrationController controller
    readonly property var step: controller.currentStep
    readonly property bool ready: controller.isPositionReady

    implicitHeight: column.implicitHeight + 48
    radius: Theme.cardRadius
    color: Theme.surface
    border.color: Theme.divider

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        RowLayout {
            spacing: 10
            AppIcon { name: card.step.icon; size: 26; color: Theme.primary }
            Label {
                objectName: "stepTitle"
                Layout.fillWidth: true
                text: card.step.title
                font.pixelSize: 18
                font.bold: true
                color: Theme.onSurface
                wrapMode: Text.WordWrap
            }
            Label {
                text: card.controller.currentPosition + " / " + card.controller.totalSteps
                color: Theme.onSurfaceVariant
            }
        }

        ProgressBar {
            objectName: "stepProgress"
            Layout.fillWidth: true
            from: 0
            to: card.controller.totalSteps
            value: card.controller.currentPosition
            background: Rectangle {
                implicitHeight: 6
                radius: 3
                color: Theme.inputBorder
            }
            contentItem: Item {
                implicitHeight: 6
                Rectangle {
                    width: parent.width * (card.controller.totalSteps > 0
                                           ? card.controller.currentPosition / card.controller.totalSteps : 0)
                    height: parent.height
                    radius: 3
                    color: Theme.primary
                }
            }
        }

        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 200
            implicitHeight: 200

            // The ring that pulses while the vehicle is busy.
            Rectangle {
                id: ring
                anchors.centerIn: parent
                width: 184
                height: 184
                radius: width / 2
                color: "transparent"
                border.color: Theme.primary
                border.width: 3
                visible: !card.ready
                property real pulse: 0
                scale: 1 + 0.05 * pulse
                opacity: 0.5 - 0.3 * pulse
                SequentialAnimation on pulse {
                    running: ring.visible
                    loops: Animation.Infinite
                    NumberAnimation { from: 0; to: 1; duration: 1500; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 1; to: 0; duration: 1500; easing.type: Easing.InOutQuad }
                }
            }
            StepPicture {
                id: picture
                anchors.centerIn: parent
                source: card.step.image
                fallbackIcon: card.step.icon
                highlighted: card.ready
                // A slow turn of up to 0.1 rad per 10 s cycle while waiting.
                property real turn: 0
                rotation: card.ready ? 0 : turn * 0.1 * 180 / Math.PI
                NumberAnimation on turn {
                    running: !card.ready
                    from: 0
                    to: 1
                    duration: 10000
                    loops: Animation.Infinite
                }
            }
        }

        Label {
            objectName: "stepDescription"
            Layout.fillWidth: true
            text: card.step.description
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.onSurface
        }

        NoteBox {
            objectName: "statusBox"
            Layout.fillWidth: true
            warning: false
            icon: card.ready ? "check_circle" : "info"
            text: card.controller.statusMessage
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16
            CalButton {
                objectName: "cancelButton"
                outlined: true
                tint: Theme.error
                iconName: "close"
                text: I18n.t("page.accelerometer_calibration.cancel")
                onClicked: card.controller.cancelCalibration()
            }
            CalButton {
                objectName: "nextButton"
                enabled: card.controller.canProceed
                readonly property bool last: card.controller.currentPosition >= card.controller.totalSteps
                iconName: last ? "check" : "arrow_forward"
                text: last ? I18n.t("page.accelerometer_calibration.complete")
                           : I18n.t("page.accelerometer_calibration.next")
                onClicked: card.controller.nextStep()
            }
        }
    }
}
