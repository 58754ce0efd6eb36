import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The single-value editor: a title, Cancel and OK, and one text field, drawn as a sheet with
// rounded top corners. It keeps no state: the text starts from `value` each time it is set up
// (reset()), every edit is announced through changed(text), and the caller decides what
// confirming means. The keyboard type only picks input hints; any text can be typed.
Item {
    id: root

    enum KeyboardType { Number, Decimal, Text, Url }

    property string title
    property string value
    // The unit shown after the value; null or undefined shows none.
    property var units: null
    property int keyboardType: FloatingTextField.Text
    // All four corners rounded (a dialog) rather than the top two (a sheet on the bottom edge).
    property bool roundAllCorners: false

    readonly property alias text: field.text
    readonly property alias field: field

    signal changed(string text)   // every edit, with the whole current text
    signal confirm()              // OK button or Enter in the field
    signal cancel()               // the Cancel button; the host closes the sheet

    function reset() {
        field.text = root.value
        field.forceActiveFocus()
    }

    function inputHints(kind) {
        switch (kind) {
        case FloatingTextField.Number: return Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
        case FloatingTextField.Decimal: return Qt.ImhFormattedNumbersOnly | Qt.ImhNoPredictiveText
        case FloatingTextField.Url: return Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        default: return Qt.ImhNone
        }
    }

    implicitWidth: 480
    implicitHeight: layout.implicitHeight + 32

    // Soft shadow above the sheet.
    Rectangle {
        x: 0
        y: -2
        width: parent.width
        height: 24
        radius: 16
        color: Theme.cardShadow
    }
    // The sheet: white, top corners rounded (the square lower half hides the bottom ones).
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Theme.surface
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: Math.min(parent.height, 16)
            visible: !root.roundAllCorners
            color: Theme.surface
        }
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: "editorTitle"
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 16
                font.weight: Font.Medium
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            ThemedTextButton {
                objectName: "editorCancel"
                focusPolicy: Qt.NoFocus // the field keeps the keyboard
                text: I18n.t("input.cancel")
                onClicked: root.cancel()
            }
            ThemedRaisedButton {
                objectName: "editorConfirm"
                focusPolicy: Qt.NoFocus
                text: I18n.t("input.confirm")
                onClicked: root.confirm()
            }
        }

        TextField {
            id: field
            objectName: "editorField"
            Layout.fillWidth: true
            font.pixelSize: 16
            color: Theme.onSurface
            selectByMouse: true
            leftPadding: 16
            topPadding: 14
            bottomPadding: 14
            rightPadding: suffix.visible ? suffix.implicitWidth + 28 : 16
            inputMethodHints: root.inputHints(root.keyboardType)
            background: Rectangle {
                radius: 8
                color: Theme.alpha(Theme.cardShadow, 5)
                border.width: field.activeFocus ? 1.5 : 1
                border.color: field.activeFocus ? Theme.primary : Theme.inputBorder
            }
            onTextEdited: root.changed(text)
            onAccepted: root.confirm()

            Label {
                id: suffix
                objectName: "editorSuffix"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                visible: root.units !== null && root.units !== undefined
                text: visible ? String(root.units) : ""
                font.pixelSize: 16
                color: Theme.onSurfaceVariant
            }
        }
    }

    Component.onCompleted: reset()
}
