import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The magnetometer switch, primary compass, declination (automatic or entered), compass learning
// and the calibration fitness. Each change sets the controller's value first, then writes it.
CompassCard {
    id: card
    required property CompassCalibrationController controller

    objectName: "compassGeneralSettings"
    icon: "settings"
    title: I18n.t("page.compass_calibration.general_settings")

    CompassSettingTile {
        visible: card.controller.magEnableSupported
        title: I18n.t("page.compass_calibration.mag_enable")
        subtitle: I18n.t("page.compass_calibration.mag_enable_desc")
        CompassSwitch {
            objectName: "magEnableSwitch"
            checked: card.controller.magEnable
            onToggled: {
                card.controller.magEnable = checked
                card.controller.updateParameter("MAG_ENABLE", checked ? 1 : 0)
            }
        }
    }

    CompassSettingTile {
        visible: card.controller.primaryCompassSupported && card.controller.primaryCompassVisible
        title: I18n.t("page.compass_calibration.primary_compass")
        CompassComboBox {
            objectName: "primaryCompassList"
            implicitWidth: 150
            textRole: "label"
            valueRole: "value"
            model: [
                { label: I18n.t("page.compass_calibration.compass_1"), value: 0 },
                { label: I18n.t("page.compass_calibration.compass_2"), value: 1 },
                { label: I18n.t("page.compass_calibration.compass_3"), value: 2 }
            ]
            currentIndex: count > 0 ? indexOfValue(card.controller.primaryCompass) : -1
            onActivated: {
                card.controller.primaryCompass = currentValue
                card.controller.updateParameter("COMPASS_PRIMARY", currentValue)
            }
        }
    }

    CompassSettingTile {
        visible: card.controller.autoDeclinationSupported
        title: I18n.t("page.compass_calibration.auto_declination")
        CompassSwitch {
            objectName: "autoDeclinationSwitch"
            checked: card.controller.autoDeclination
            onToggled: {
                card.controller.autoDeclination = checked
                card.controller.updateParameter("COMPASS_AUTODEC", checked ? 1 : 0)
            }
        }
    }

    // The entry is built anew each time it shows, so it starts from the current values.
    Loader {
        objectName: "declinationEntry"
        Layout.fillWidth: true
        active: card.controller.declinationSupported
                && !(card.controller.autoDeclinationSupported && card.controller.autoDeclination)
        visible: active
        sourceComponent: ColumnLayout {
            spacing: 8
            Label {
                text: I18n.t("page.compass_calibration.declination")
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: [
                        { label: I18n.t("page.compass_calibration.degrees"), degrees: true },
                        { label: I18n.t("page.compass_calibration.minutes"), degrees: false }
                    ]
                    delegate: ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        spacing: 2
                        Label { text: modelData.label; font.pixelSize: 12; color: Theme.primary }
                        TextField {
                            objectName: modelData.degrees ? "declinationDegrees" : "declinationMinutes"
                            Layout.fillWidth: true
                            inputMethodHints: modelData.degrees ? Qt.ImhFormattedNumbersOnly : Qt.ImhDigitsOnly
                            text: modelData.degrees ? card.controller.declinationDegreesText
                                                    : String(card.controller.declinationMinutes)
                            background: Rectangle {
                                radius: 6
                                color: Theme.inputFill
                                border.color: parent.activeFocus ? Theme.primary : Theme.inputBorder
                            }
                            // Typed text stays while the entry is shown; the controller checks and writes it.
                            Component.onCompleted: text = text
                            onTextEdited: modelData.degrees ? card.controller.editDeclinationDegrees(text)
                                                            : card.controller.editDeclinationMinutes(text)
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                AppIcon { Layout.alignment: Qt.AlignTop; name: "info"; size: 16; color: Theme.onSurfaceVariant }
                Label {
                    Layout.fillWidth: true
                    text: I18n.t("page.compass_calibration.declination_help")
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.WordWrap
                }
            }
        }
    }

    CompassSettingTile {
        visible: card.controller.compassLearnSupported
        title: I18n.t("page.compass_calibration.compass_learn")
        subtitle: I18n.t("page.compass_calibration.compass_learn_desc")
        CompassSwitch {
            objectName: "compassLearnSwitch"
            checked: card.controller.compassLearn
            onToggled: {
                card.controller.compassLearn = checked
                card.controller.updateParameter("COMPASS_LEARN", checked ? 1 : 0)
            }
        }
    }

    CompassSettingTile {
        visible: card.controller.calFitnessSupported
        title: I18n.t("page.compass_calibration.cal_fitness")
        CompassComboBox {
            objectName: "calFitnessList"
            implicitWidth: 110
            model: [8, 10, 12, 14, 16, 18, 20, 22, 24]
            currentIndex: model.indexOf(card.controller.calFitness)
            displayText: currentIndex < 0 ? "" : String(currentValue)
            onActivated: {
                card.controller.calFitness = currentValue
                card.controller.updateParameter("COMPASS_CAL_FIT", currentValue)
            }
        }
    }
}
