import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The compasses the parameter list describes: a health badge for each and a summary of counts.
CompassCard {
    id: card
    required property CompassCalibrationController controller
    readonly property var summary: controller.detectionSummary

    objectName: "compassDetectionCard"
    icon: "radar"
    title: I18n.t("page.compass_calibration.compass_detection")
    headerEnd: BusyIndicator {
        visible: !card.controller.detectionComplete
        running: visible
        implicitWidth: 20
        implicitHeight: 20
    }

    // Still detecting.
    RowLayout {
        objectName: "detectingNotice"
        visible: !card.controller.detectionComplete
        Layout.fillWidth: true
        spacing: 10
        BusyIndicator { implicitWidth: 20; implicitHeight: 20; running: parent.visible }
        Label {
            Layout.fillWidth: true
            text: I18n.t("page.compass_calibration.detecting_compasses")
            color: Theme.onSurfaceVariant
        }
    }

    // Summary.
    ColumnLayout {
        visible: card.controller.detectionComplete
        Layout.fillWidth: true
        spacing: 6
        Label {
            text: I18n.t("page.compass_calibration.detection_summary")
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Flow {
            objectName: "detectionSummary"
            Layout.fillWidth: true
            spacing: 14
            Repeater {
                model: [
                    { key: "total_detected", label: I18n.t("page.compass_calibration.total_detected"), color: card.controller.blueColor },
                    { key: "enabled_count", label: I18n.t("page.compass_calibration.enabled"), color: card.controller.greenColor },
                    { key: "calibrated_count", label: I18n.t("page.compass_calibration.calibrated"), color: card.controller.purpleColor },
                    { key: "external_count", label: I18n.t("page.compass_calibration.external"), color: card.controller.orangeColor },
                    { key: "healthy_count", label: I18n.t("page.compass_calibration.healthy"), color: card.controller.successColor }
                ]
                delegate: Row {
                    required property var modelData
                    spacing: 6
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8; height: 8; radius: 4
                        color: modelData.color
                    }
                    Label { text: modelData.label + ": "; font.pixelSize: 13; color: Theme.onSurfaceVariant }
                    Label {
                        text: String(card.summary[modelData.key])
                        font.pixelSize: 13
                        font.bold: true
                        color: modelData.color
                    }
                }
            }
        }
    }

    Label {
        visible: card.controller.detectionComplete && card.controller.detectedCompassCount > 0
        text: I18n.t("page.compass_calibration.detected_compasses")
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }

    Repeater {
        model: card.controller.detectionComplete ? card.controller.detectedCompasses : []
        delegate: Rectangle {
            id: item
            required property var modelData
            objectName: "detectionItem"
            Layout.fillWidth: true
            implicitHeight: itemColumn.implicitHeight + 20
            radius: 8
            color: Theme.surface
            border.color: Theme.alpha(modelData.healthColor, 30)

            readonly property string statusKey: {
                switch (modelData.healthStatus) {
                case "healthy": return "page.compass_calibration.status.healthy"
                case "not_calibrated": return "page.compass_calibration.status.not_calibrated"
                case "poor_calibration": return "page.compass_calibration.status.poor_calibration"
                case "questionable": return "page.compass_calibration.status.questionable"
                case "disabled": return "page.compass_calibration.status.disabled"
                default: return "page.compass_calibration.status.unknown"
                }
            }
            readonly property string statusIcon: {
                switch (modelData.healthStatus) {
                case "healthy": return "check_circle"
                case "not_calibrated": return "warning"
                case "poor_calibration": return "error"
                case "disabled": return "block"
                default: return "help"
                }
            }

            ColumnLayout {
                id: itemColumn
                anchors.fill: parent
                anchors.margins: 10
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Rectangle {
                        implicitWidth: nameLabel.implicitWidth + 14
                        implicitHeight: nameLabel.implicitHeight + 6
                        radius: 4
                        color: Theme.alpha(item.modelData.healthColor, 20)
                        Label {
                            id: nameLabel
                            anchors.centerIn: parent
                            textFormat: Text.PlainText
                            text: item.modelData.name
                            font.bold: true
                            font.pixelSize: 12
                            color: item.modelData.healthColor
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: item.modelData.type
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                        elide: Text.ElideRight
                    }
                    AppIcon {
                        objectName: "statusIndicator"
                        name: item.statusIcon
                        size: 20
                        color: item.modelData.healthColor
                        ToolTip.visible: statusHover.hovered
                        ToolTip.text: I18n.t(item.statusKey)
                        HoverHandler { id: statusHover }
                    }
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 14
                    Repeater {
                        model: {
                            const rows = [{ icon: "fingerprint", label: "ID", value: item.modelData.deviceIdHex }]
                            if (item.modelData.isExternal)
                                rows.push({ icon: "explore", label: I18n.t("page.compass_calibration.external"),
                                            value: item.modelData.orientationName })
                            rows.push({ icon: "tune", label: I18n.t("page.compass_calibration.offsets_short"),
                                        value: item.modelData.offsetMagnitude.toFixed(1) + "mG" })
                            return rows
                        }
                        delegate: Row {
                            required property var modelData
                            spacing: 4
                            AppIcon { anchors.verticalCenter: parent.verticalCenter; name: modelData.icon; size: 14; color: Theme.onSurfaceVariant }
                            Label {
                                textFormat: Text.PlainText
                                text: modelData.label + ": " + modelData.value
                                font.pixelSize: 12
                                color: Theme.onSurfaceVariant
                            }
                        }
                    }
                }
            }
        }
    }

    // Nothing found.
    Rectangle {
        objectName: "noCompassNotice"
        visible: card.controller.detectionComplete && card.controller.detectedCompassCount === 0
        Layout.fillWidth: true
        implicitHeight: noRow.implicitHeight + 20
        radius: 8
        color: Theme.alpha(card.controller.orangeColor, 10)
        border.color: Theme.alpha(card.controller.orangeColor, 30)
        RowLayout {
            id: noRow
            anchors.fill: parent
            anchors.margins: 10
            AppIcon { name: "warning"; size: 18; color: card.controller.orangeColor }
            Label {
                Layout.fillWidth: true
                text: I18n.t("page.compass_calibration.no_compass_detected")
                color: card.controller.orangeColor
                wrapMode: Text.WordWrap
            }
        }
    }
}
