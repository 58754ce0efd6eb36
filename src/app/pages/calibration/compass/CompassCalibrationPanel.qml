import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The onboard calibration: instructions, the configuration check, the status line, a progress
// bar per enabled compass during a run, the start / accept / cancel buttons, the run's result
// lines (newest first) and the completion notice.
CompassCard {
    id: card
    required property CompassCalibrationController controller
    readonly property var issues: controller.configurationIssues
    readonly property color checkColor: issues.length === 0 ? controller.successColor : controller.errorColor

    objectName: "compassCalibrationPanel"
    icon: "tune"
    iconColor: controller.purpleColor
    title: I18n.t("page.compass_calibration.onboard_calibration")

    // Instructions.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: instr.implicitHeight + 20
        radius: 8
        color: Theme.alpha(Theme.primary, 10)
        RowLayout {
            id: instr
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
            AppIcon { Layout.alignment: Qt.AlignTop; name: "info"; size: 18; color: Theme.primary }
            Label {
                Layout.fillWidth: true
                text: I18n.t("page.compass_calibration.calibration_instructions")
                color: Theme.primary
                wrapMode: Text.WordWrap
            }
        }
    }

    // Configuration check.
    Rectangle {
        objectName: "configurationCheck"
        Layout.fillWidth: true
        implicitHeight: check.implicitHeight + 20
        radius: 8
        color: Theme.alpha(card.checkColor, 10)
        border.color: Theme.alpha(card.checkColor, 30)
        ColumnLayout {
            id: check
            anchors.fill: parent
            anchors.margins: 10
            spacing: 6
            RowLayout {
                spacing: 8
                AppIcon { name: card.issues.length === 0 ? "check_circle" : "error"; size: 18; color: card.checkColor }
                Label {
                    objectName: "configurationTitle"
                    text: card.issues.length === 0 ? I18n.t("page.compass_calibration.configuration_healthy")
                                                   : I18n.t("page.compass_calibration.configuration_issues")
                    font.weight: Font.DemiBold
                    color: card.checkColor
                }
            }
            Label {
                objectName: "compassSummary"
                text: I18n.t("page.compass_calibration.compass_summary")
                      .replace(/%healthy%/g, String(card.controller.healthyCompasses))
                      .replace(/%total%/g, String(card.controller.totalCompasses))
                color: Theme.onSurface
            }
            Label {
                visible: card.controller.supportedCompassTypes.length > 0
                text: I18n.t("page.compass_calibration.supported_types") + ":"
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.onSurfaceVariant
            }
            Label {
                visible: card.controller.supportedCompassTypes.length > 0
                Layout.fillWidth: true
                text: card.controller.supportedCompassTypes.join(", ")
                font.family: "monospace"
                font.pixelSize: 11
                color: Theme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            Repeater {
                model: card.issues
                delegate: RowLayout {
                    required property string modelData
                    Layout.fillWidth: true
                    spacing: 6
                    AppIcon { name: "arrow_right"; size: 16; color: card.controller.errorColor }
                    Label {
                        objectName: "issueLine"
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: modelData
                        color: card.controller.errorColor
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }
    }

    // Status line.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: statusLabel.implicitHeight + 20
        radius: 8
        color: Theme.inputFill
        border.color: Theme.inputBorder
        Label {
            id: statusLabel
            objectName: "statusLine"
            anchors.fill: parent
            anchors.margins: 10
            textFormat: Text.PlainText
            text: card.controller.statusMessage.length > 0 ? card.controller.statusMessage
                                                          : I18n.t("page.compass_calibration.status.ready")
            font.weight: Font.Medium
            color: Theme.onSurface
            wrapMode: Text.WordWrap
        }
    }

    // Progress of each enabled compass during a run.
    ColumnLayout {
        objectName: "progressBox"
        visible: card.controller.progressVisible
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: [
                { n: 1, label: I18n.t("page.compass_calibration.compass_1") },
                { n: 2, label: I18n.t("page.compass_calibration.compass_2") },
                { n: 3, label: I18n.t("page.compass_calibration.compass_3") }
            ]
            delegate: ColumnLayout {
                required property var modelData
                readonly property int value: card.controller["compass" + modelData.n + "Progress"]
                readonly property color barColor: card.controller.compassColor(modelData.n)
                objectName: "progressBar" + modelData.n
                visible: card.controller["compass" + modelData.n + "Enabled"]
                Layout.fillWidth: true
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: modelData.label; color: Theme.onSurface }
                    Label { text: parent.parent.value + "%"; font.bold: true; color: parent.parent.barColor }
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 6
                    radius: 3
                    color: Theme.alpha(parent.barColor, 20)
                    Rectangle {
                        width: parent.width * Math.max(0, Math.min(1, parent.parent.value / 100))
                        height: parent.height
                        radius: 3
                        color: parent.parent.barColor
                    }
                }
            }
        }
    }

    CompassActionButton {
        objectName: "startButton"
        visible: card.controller.startButtonVisible
        Layout.fillWidth: true
        iconName: "play_arrow"
        fill: Theme.primary
        text: I18n.t("page.compass_calibration.start_calibration")
        onClicked: card.controller.startCalibration()
    }
    CompassActionButton {
        objectName: "acceptButton"
        visible: card.controller.acceptButtonVisible
        Layout.fillWidth: true
        iconName: "check"
        fill: card.controller.successColor
        text: I18n.t("page.compass_calibration.accept_calibration")
        onClicked: card.controller.acceptCalibration()
    }
    CompassActionButton {
        objectName: "cancelButton"
        visible: card.controller.cancelButtonVisible
        Layout.fillWidth: true
        iconName: "cancel"
        fill: card.controller.errorColor
        text: I18n.t("page.compass_calibration.cancel_calibration")
        onClicked: card.controller.cancelCalibration()
    }

    // The run's information lines, newest first.
    ColumnLayout {
        objectName: "resultLines"
        visible: card.controller.calibrationResultCount > 0
        Layout.fillWidth: true
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: I18n.t("page.compass_calibration.results")
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Button {
                objectName: "clearButton"
                flat: true
                padding: 4
                contentItem: Row {
                    spacing: 4
                    AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "clear"; size: 16; color: Theme.primary }
                    Label { anchors.verticalCenter: parent.verticalCenter; text: I18n.t("page.compass_calibration.clear"); font.pixelSize: 12; color: Theme.primary }
                }
                onClicked: card.controller.clearCalibrationResults()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: Math.min(200, lines.contentHeight + 16)
            radius: 6
            color: Theme.inputFill
            border.color: Theme.inputBorder
            ListView {
                id: lines
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                model: card.controller.resultLines
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                delegate: Label {
                    required property string line
                    width: ListView.view.width
                    textFormat: Text.PlainText
                    text: line
                    font.family: "monospace"
                    font.pixelSize: 11
                    color: Theme.onSurface
                    wrapMode: Text.WrapAnywhere
                }
            }
        }
        RowLayout {
            spacing: 6
            AppIcon { name: "info"; size: 14; color: Theme.onSurfaceVariant }
            Label { text: I18n.t("page.compass_calibration.results_newest_first"); font.pixelSize: 11; color: Theme.onSurfaceVariant }
        }
    }

    // Completion notice.
    Rectangle {
        objectName: "completionNotice"
        visible: card.controller.calibrationCompleted
        Layout.fillWidth: true
        implicitHeight: done.implicitHeight + 20
        radius: 8
        color: Theme.alpha(card.controller.successColor, 10)
        border.color: Theme.alpha(card.controller.successColor, 30)
        RowLayout {
            id: done
            anchors.fill: parent
            anchors.margins: 10
            spacing: 8
            AppIcon { name: "check_circle"; size: 20; color: card.controller.successColor }
            Label {
                Layout.fillWidth: true
                text: I18n.t("page.compass_calibration.calibration_completed")
                font.bold: true
                color: card.controller.successColor
            }
        }
    }
}
