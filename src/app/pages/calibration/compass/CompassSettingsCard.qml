import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The settings of compass n (1, 2 or 3), drawn in the compass's colour: enable and external
// switches, the orientation of an external compass, and the details of an enabled one (offsets,
// motor compensation, device and priority ids, soft-iron diagonal).
CompassCard {
    id: card
    required property CompassCalibrationController controller
    required property int number

    // Parameter names of this slot: compass 1 carries no number.
    readonly property string useParam: number === 1 ? "COMPASS_USE" : "COMPASS_USE" + number
    readonly property string externalParam: number === 1 ? "COMPASS_EXTERNAL" : "COMPASS_EXTERN" + number
    readonly property string orientParam: number === 1 ? "COMPASS_ORIENT" : "COMPASS_ORIENT" + number
    readonly property string slot: "compass" + number
    readonly property color compassColor: controller.compassColor(number)
    readonly property bool enabledFlag: controller[slot + "Enabled"]
    readonly property bool externalFlag: controller[slot + "External"]
    readonly property int ofsX: controller[slot + "OffsetX"]
    readonly property int ofsY: controller[slot + "OffsetY"]
    readonly property int ofsZ: controller[slot + "OffsetZ"]
    readonly property bool calibrated: ofsX !== 0 || ofsY !== 0 || ofsZ !== 0
    readonly property color offsetColor: calibrated ? controller.successColor : controller.errorColor

    objectName: "compassSettings" + number
    icon: "explore"
    iconColor: compassColor
    accent: compassColor
    title: I18n.t("page.compass_calibration.compass_settings").replace(/%num%/g, String(number))

    CompassSettingTile {
        title: I18n.t("page.compass_calibration.enable_compass")
        CompassSwitch {
            objectName: "enableSwitch"
            accent: card.compassColor
            checked: card.enabledFlag
            onToggled: {
                card.controller[card.slot + "Enabled"] = checked
                card.controller.updateParameter(card.useParam, checked ? 1 : 0)
            }
        }
    }
    CompassSettingTile {
        title: I18n.t("page.compass_calibration.external_compass")
        CompassSwitch {
            objectName: "externalSwitch"
            accent: card.compassColor
            checked: card.externalFlag
            onToggled: {
                card.controller[card.slot + "External"] = checked
                card.controller.updateParameter(card.externalParam, checked ? 1 : 0)
            }
        }
    }
    CompassSettingTile {
        visible: card.externalFlag
        title: I18n.t("page.compass_calibration.orientation")
        CompassComboBox {
            objectName: "orientationList"
            implicitWidth: 200
            textRole: "label"
            valueRole: "value"
            model: card.controller.orientationOptions
            currentIndex: count > 0 ? indexOfValue(card.controller[card.slot + "Orientation"]) : -1
            displayText: currentIndex < 0 ? "" : currentText
            onActivated: {
                card.controller[card.slot + "Orientation"] = currentValue
                card.controller.updateParameter(card.orientParam, currentValue)
            }
        }
    }

    // Details of an enabled compass.
    Rectangle {
        objectName: "detailsBox"
        visible: card.enabledFlag
        Layout.fillWidth: true
        implicitHeight: details.implicitHeight + 20
        radius: 8
        color: Theme.inputFill
        border.color: card.offsetColor

        ColumnLayout {
            id: details
            anchors.fill: parent
            anchors.margins: 10
            spacing: 4
            Label { text: I18n.t("page.compass_calibration.offsets"); font.weight: Font.DemiBold; color: Theme.onSurface }
            Label {
                objectName: "offsetsLine"
                text: "X: " + card.ofsX + ", Y: " + card.ofsY + ", Z: " + card.ofsZ
                font.family: "monospace"
                color: card.offsetColor
            }
            Row {
                spacing: 6
                AppIcon { name: card.calibrated ? "check_circle" : "warning"; size: 16; color: card.offsetColor }
                Label {
                    objectName: "offsetStatus"
                    text: (Translator.revision, card.controller.offsetStatusText(card.ofsX, card.ofsY, card.ofsZ))
                    font.pixelSize: 12
                    color: card.offsetColor
                }
            }
            Label {
                visible: card.controller[card.slot + "MotVisible"]
                text: I18n.t("page.compass_calibration.mot_values")
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Label {
                visible: card.controller[card.slot + "MotVisible"]
                text: "X: " + card.controller[card.slot + "MotX"] + ", Y: " + card.controller[card.slot + "MotY"]
                      + ", Z: " + card.controller[card.slot + "MotZ"]
                font.family: "monospace"
                color: Theme.onSurface
            }
            Label { text: I18n.t("page.compass_calibration.device_info"); font.weight: Font.DemiBold; color: Theme.onSurface }
            Label {
                objectName: "deviceLine"
                Layout.fillWidth: true
                text: I18n.t("page.compass_calibration.device_id") + ": "
                      + card.controller.deviceInfoText(card.controller[card.slot + "DevId"])
                font.pixelSize: 13
                color: Theme.onSurface
                wrapMode: Text.WordWrap
            }
            Label {
                objectName: "priorityLine"
                text: I18n.t("page.compass_calibration.priority_id") + ": "
                      + card.controller.priorityIdText(card.controller["priority" + card.number + "Id"])
                font.pixelSize: 13
                color: Theme.onSurface
            }
            Label {
                visible: card.controller[card.slot + "DiaVisible"]
                text: I18n.t("page.compass_calibration.soft_iron_matrix")
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Label {
                visible: card.controller[card.slot + "DiaVisible"]
                text: "DIA_X: " + card.controller[card.slot + "DiaX"].toFixed(3)
                      + ", DIA_Y: " + card.controller[card.slot + "DiaY"].toFixed(3)
                      + ", DIA_Z: " + card.controller[card.slot + "DiaZ"].toFixed(3)
                font.family: "monospace"
                color: Theme.onSurface
            }
        }
    }
}
