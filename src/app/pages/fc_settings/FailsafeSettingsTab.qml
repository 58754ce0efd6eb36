import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The failsafe tab: four cards (ground-station link, throttle signal, battery, short and long
// failsafe). Choices show what the vehicle holds and change only once a write went through;
// number fields follow the vehicle except while they have focus, and write only on Enter.
ScrollView {
    id: tab
    objectName: "failsafeSettingsTab"
    required property var controller
    readonly property var fields: controller.fields

    contentWidth: availableWidth
    clip: true

    // A choice table with its keys translated.
    function entries(options) {
        const revision = I18n.revision // retranslate when the language changes
        return options.map(o => ({ value: o.value, text: I18n.t(o.key), revision: revision }))
    }

    component Card: Rectangle {
        id: card
        property string title
        property string glyph
        default property alias rows: body.data

        Layout.fillWidth: true
        implicitHeight: header.height + body.implicitHeight + 24
        radius: Theme.cardRadius
        color: Theme.surface
        border.color: Theme.divider
        clip: true

        Rectangle {
            id: header
            width: parent.width
            height: 48
            radius: Theme.cardRadius
            // Opaque, so the patch below does not darken where it overlaps.
            color: Qt.tint(Theme.surface, Theme.alpha(Theme.primary, 10))
            // Square lower corners: the body continues below.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.radius
                color: parent.color
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 10
                AppIcon { name: card.glyph; size: 22; color: Theme.primary }
                Label {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: card.title
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                    elide: Text.ElideRight
                }
            }
        }
        ColumnLayout {
            id: body
            anchors.top: header.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 10
        }
    }

    component Section: Label {
        Layout.fillWidth: true
        Layout.topMargin: 4
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: Theme.primary
    }

    component RowLabel: Label {
        Layout.preferredWidth: 170
        Layout.maximumWidth: 170
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: Theme.onSurface
        elide: Text.ElideRight
    }

    // A choice over `options` showing field `fieldId`; a value the table lacks selects nothing.
    component ChoiceRow: RowLayout {
        id: row
        property string label
        property string fieldId
        property var options: []
        property bool ready: true
        signal picked(int value)
        readonly property ParamField field: tab.fields.field(fieldId)

        Layout.fillWidth: true
        spacing: 12
        RowLabel { text: row.label }
        BusyIndicator {
            objectName: row.fieldId + "Busy"
            visible: !row.ready
            running: visible
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
        }
        ChoiceBox {
            objectName: row.fieldId
            visible: row.ready
            Layout.fillWidth: true
            Layout.maximumWidth: 320
            model: row.options
            textRole: "text"
            currentIndex: {
                const whole = row.field.wholeValue
                for (let i = 0; i < row.options.length; ++i)
                    if (row.options[i].value === whole)
                        return i
                return -1
            }
            displayText: currentIndex < 0 ? "" : currentText
            onActivated: index => {
                const value = row.options[index].value
                // Back to the vehicle's value until the write went through.
                currentIndex = Qt.binding(() => {
                    const whole = row.field.wholeValue
                    for (let i = 0; i < row.options.length; ++i)
                        if (row.options[i].value === whole)
                            return i
                    return -1
                })
                row.picked(value)
            }
        }
        Item { Layout.fillWidth: true }
    }

    // A number typed in; Enter hands it to the controller, whose entry rule may drop it (the typed
    // text then stays). While focused the field is editing: vehicle reports leave the text alone.
    component NumberRow: RowLayout {
        id: row
        property string label
        property string fieldId
        property string unit
        readonly property ParamField field: tab.fields.field(fieldId)

        Layout.fillWidth: true
        spacing: 12
        RowLabel { text: row.label }
        TextField {
            id: input
            objectName: row.fieldId
            Layout.fillWidth: true
            Layout.maximumWidth: 320
            text: row.field.text
            inputMethodHints: row.field.type === ParamField.Real ? Qt.ImhFormattedNumbersOnly : Qt.ImhDigitsOnly
            selectByMouse: true
            rightPadding: unitLabel.implicitWidth + 18
            background: Rectangle {
                implicitHeight: 40
                radius: Theme.buttonRadius
                color: Theme.inputFill
                border.width: input.activeFocus ? 1.5 : 1
                border.color: input.activeFocus ? Theme.primary : Theme.inputBorder
            }
            Label {
                id: unitLabel
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: row.unit
                font.pixelSize: 12
                color: Theme.hint
            }
            onActiveFocusChanged: row.field.editing = activeFocus
            onTextEdited: {
                row.field.editing = true
                row.field.text = text
            }
            onAccepted: tab.controller.submitText(row.fieldId, text)
        }
        Item { Layout.fillWidth: true }
    }

    ColumnLayout {
        width: tab.availableWidth - 32
        x: 16
        spacing: 16

        Item { implicitHeight: 0 }

        Card {
            objectName: "gcsCard"
            title: I18n.t("fc.failsafe.gcs.title")
            glyph: "settings_remote"
            ChoiceRow {
                label: I18n.t("fc.failsafe.gcs.action")
                fieldId: "gcsFailsafeAction"
                options: tab.entries(tab.controller.gcsActionOptions)
                ready: tab.controller.isParametersLoaded
                onPicked: value => tab.controller.setGcsFailsafeAction(value)
            }
            NumberRow {
                label: I18n.t("fc.failsafe.gcs.timeout")
                fieldId: "gcsTimeout"
                unit: I18n.t("fc.failsafe.gcs.timeout.unit")
            }
        }

        Card {
            objectName: "throttleCard"
            title: I18n.t("fc.failsafe.throttle.title")
            glyph: "speed"
            ChoiceRow {
                label: I18n.t("fc.failsafe.throttle.enable")
                fieldId: "throttleFailsafeEnable"
                options: tab.entries(tab.controller.throttleEnableOptions)
                onPicked: value => tab.controller.setThrottleFailsafeEnable(value)
            }
            NumberRow {
                label: I18n.t("fc.failsafe.throttle.value")
                fieldId: "throttleFailsafeValue"
                unit: "PWM"
            }
        }

        Card {
            objectName: "batteryCard"
            title: I18n.t("fc.failsafe.battery.title")
            glyph: "battery_alert"
            ChoiceRow {
                label: I18n.t("fc.failsafe.battery.action")
                fieldId: "batteryFailsafeAction"
                options: tab.entries(tab.controller.batteryActionOptions)
                onPicked: value => tab.controller.setBatteryFailsafeAction(value)
            }
            NumberRow {
                label: I18n.t("fc.failsafe.battery.voltage")
                fieldId: "batteryLowVoltage"
                unit: "V"
            }
            NumberRow {
                label: I18n.t("fc.failsafe.battery.capacity")
                fieldId: "batteryLowMah"
                unit: "mAh"
            }
        }

        Card {
            objectName: "actionsCard"
            title: I18n.t("fc.failsafe.actions.title")
            glyph: "timer"
            Section { text: I18n.t("fc.failsafe.long.title") }
            ChoiceRow {
                label: I18n.t("fc.failsafe.long.action")
                fieldId: "longAction"
                options: tab.entries(tab.controller.longActionOptions)
                onPicked: value => tab.controller.setLongAction(value)
            }
            NumberRow {
                label: I18n.t("fc.failsafe.long.timeout")
                fieldId: "longTimeout"
                unit: I18n.t("fc.failsafe.long.timeout.unit")
            }
            Section { text: I18n.t("fc.failsafe.short.title") }
            ChoiceRow {
                label: I18n.t("fc.failsafe.short.action")
                fieldId: "shortAction"
                options: tab.entries(tab.controller.shortActionOptions)
                onPicked: value => tab.controller.setShortAction(value)
            }
            NumberRow {
                label: I18n.t("fc.failsafe.short.timeout")
                fieldId: "shortTimeout"
                unit: I18n.t("fc.failsafe.short.timeout.unit")
            }
        }

        Item { implicitHeight: 0 }
    }
}
