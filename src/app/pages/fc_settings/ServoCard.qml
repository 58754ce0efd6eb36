import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One servo output: what drives it (with a search over the function list), its direction, and
// its minimum, trim and maximum pulse widths.
Rectangle {
    id: card
    required property ServoOutput output

    objectName: "servoCard" + output.number
    implicitHeight: content.implicitHeight + 32
    radius: Theme.cardRadius
    color: Theme.surface
    border.width: 1
    border.color: Theme.divider

    component NumberField: ColumnLayout {
        id: numberField
        property string label
        property string value
        property int slot
        spacing: 4
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Label {
            text: numberField.label
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
        }
        TextField {
            id: input
            objectName: "servoNumber" + numberField.slot
            Layout.fillWidth: true
            text: numberField.value
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            selectByMouse: true
            font.pixelSize: 14
            background: Rectangle {
                implicitHeight: 40
                radius: Theme.buttonRadius
                color: Theme.inputFill
                border.width: input.activeFocus ? 1.5 : 1
                border.color: input.activeFocus ? Theme.primary : Theme.inputBorder
            }
            // The entry goes back to what the vehicle holds: a confirmed write brings the new
            // value, while a refused, cancelled or abandoned entry does not stay as if set.
            function showVehicleValue() {
                text = Qt.binding(() => numberField.value)
            }
            onAccepted: {
                card.output.submitNumber(numberField.slot, text)
                showVehicleValue()
            }
            onActiveFocusChanged: if (!activeFocus) showVehicleValue()
        }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        Label {
            objectName: "servoTitle"
            text: "SERVO" + card.output.number
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 2
                Layout.alignment: Qt.AlignTop
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: I18n.t("fc.servo.function")
                        font.pixelSize: 12
                        color: Theme.onSurfaceVariant
                    }
                    AbstractButton {
                        objectName: "servoSearchToggle"
                        implicitWidth: 24
                        implicitHeight: 20
                        contentItem: AppIcon {
                            name: card.output.searchOpen ? "close" : "search"
                            size: 18
                            color: Theme.primary
                        }
                        onClicked: card.output.toggleSearch()
                    }
                }
                TextField {
                    id: search
                    objectName: "servoSearchField"
                    Layout.fillWidth: true
                    visible: card.output.searchOpen
                    text: card.output.searchText
                    placeholderText: I18n.t("fc.servo.search.placeholder")
                    leftPadding: 34
                    font.pixelSize: 14
                    selectByMouse: true
                    background: Rectangle {
                        implicitHeight: 36
                        radius: Theme.buttonRadius
                        color: Theme.inputFill
                        border.width: search.activeFocus ? 1.5 : 1
                        border.color: search.activeFocus ? Theme.primary : Theme.inputBorder
                        AppIcon {
                            anchors.left: parent.left
                            anchors.leftMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            name: "search"
                            size: 18
                            color: Theme.hint
                        }
                    }
                    onTextEdited: card.output.searchText = text
                    onVisibleChanged: if (visible) forceActiveFocus()
                }
                ChoiceBox {
                    id: functionBox
                    objectName: "servoFunction"
                    Layout.fillWidth: true
                    model: card.output.functions
                    textRole: "name"
                    font.pixelSize: 14
                    currentIndex: card.output.functionRow
                    // The output's own function, also when the search leaves it out.
                    displayText: card.output.hasFunction ? card.output.functionName : I18n.t("fc.servo.not_set")
                    onActivated: index => {
                        card.output.chooseFunctionRow(index)
                        currentIndex = Qt.binding(() => card.output.functionRow)
                    }
                }
                Label {
                    objectName: "servoNoResults"
                    visible: card.output.searchOpen && card.output.functions.count === 0
                    text: I18n.t("fc.servo.search.no_results")
                    font.pixelSize: 12
                    color: Theme.hint
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.alignment: Qt.AlignTop
                spacing: 4
                Label {
                    Layout.preferredHeight: 20
                    verticalAlignment: Text.AlignVCenter
                    text: I18n.t("fc.servo.reversed")
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                }
                ChoiceBox {
                    id: reversedBox
                    objectName: "servoReversed"
                    Layout.fillWidth: true
                    model: [I18n.t("fc.servo.reversed.normal"), I18n.t("fc.servo.reversed.reversed")]
                    font.pixelSize: 14
                    currentIndex: card.output.reversed === 0 || card.output.reversed === 1 ? card.output.reversed : -1
                    displayText: currentIndex >= 0 ? currentText : String(card.output.reversed)
                    onActivated: index => {
                        card.output.chooseReversed(index)
                        currentIndex = Qt.binding(() => card.output.reversed === 0 || card.output.reversed === 1
                                                  ? card.output.reversed : -1)
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            NumberField {
                label: I18n.t("fc.servo.min")
                value: card.output.minText
                slot: ServoOutput.Min
            }
            NumberField {
                label: I18n.t("fc.servo.trim")
                value: card.output.trimText
                slot: ServoOutput.Trim
            }
            NumberField {
                label: I18n.t("fc.servo.max")
                value: card.output.maxText
                slot: ServoOutput.Max
            }
        }
    }
}
