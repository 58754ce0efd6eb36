import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// The dialog that creates or edits one custom alert. It shows its CustomAlertEditor's working
// copy; the name, threshold and message are typed in a sheet from the bottom of the window, each
// checked when its sheet is confirmed. Save and cancel go to the page, which closes the dialog.
Dialog {
    id: dialog
    property CustomAlertEditor editor

    signal saveRequested()
    signal cancelRequested()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape
    width: parent ? Math.max(320, parent.width * 0.6) + leftPadding + rightPadding : 480
    height: parent ? Math.min(implicitHeight, parent.height - 32) : implicitHeight
    padding: 24
    topPadding: 8
    title: editor && editor.editing ? I18n.t("voice.settings.edit_custom_alert") : I18n.t("voice.settings.add_custom_alert")

    background: Rectangle {
        radius: 16
        color: Theme.surface
    }

    header: Label {
        objectName: "alertDialogTitle"
        textFormat: Text.PlainText
        text: dialog.title
        padding: 24
        bottomPadding: 8
        font.pixelSize: 20
        font.weight: Font.Medium
        color: Theme.onSurface
    }

    // A field shown as a box; tapping it opens its sheet.
    component FieldBox: ColumnLayout {
        id: box
        property string label
        property string value
        property int lines: 1
        signal tapped()
        spacing: 6
        Label {
            text: box.label
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.onSurfaceVariant
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: box.lines > 1 ? 76 : 40
            radius: Theme.buttonRadius
            color: Theme.inputFill
            border.color: Theme.inputBorder
            Label {
                objectName: box.objectName + "Text"
                anchors.fill: parent
                anchors.margins: 10
                text: box.value
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: box.lines
                elide: Text.ElideRight
                verticalAlignment: box.lines > 1 ? Text.AlignTop : Text.AlignVCenter
                font.pixelSize: 15
                color: Theme.onSurface
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: box.tapped()
            }
        }
    }

    contentItem: Flickable {
        implicitHeight: form.implicitHeight
        contentHeight: form.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            width: parent.width
            spacing: 16

            FieldBox {
                objectName: "nameBox"
                Layout.fillWidth: true
                label: I18n.t("voice.settings.alert_name")
                value: dialog.editor ? dialog.editor.name : ""
                onTapped: nameSheet.open()
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Label {
                    text: I18n.t("voice.settings.parameter")
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: Theme.onSurfaceVariant
                }
                ChoiceBox {
                    objectName: "parameterChoice"
                    Layout.fillWidth: true
                    model: dialog.editor ? dialog.editor.parameterOptions : []
                    currentIndex: dialog.editor ? dialog.editor.parameterIndex : -1
                    displayText: currentIndex < 0 ? "" : currentText
                    onActivated: (index) => dialog.editor.parameterIndex = index
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 3
                    spacing: 6
                    Label {
                        text: I18n.t("voice.settings.condition")
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        color: Theme.onSurfaceVariant
                    }
                    ChoiceBox {
                        objectName: "conditionChoice"
                        Layout.fillWidth: true
                        // In the order of CustomAlertType.
                        model: [I18n.t("voice.settings.condition.greater_than"),
                                I18n.t("voice.settings.condition.less_than"),
                                I18n.t("voice.settings.condition.equals")]
                        currentIndex: dialog.editor ? dialog.editor.typeIndex : 0
                        onActivated: (index) => dialog.editor.typeIndex = index
                    }
                }
                FieldBox {
                    objectName: "thresholdBox"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                    Layout.alignment: Qt.AlignBottom
                    label: I18n.t("voice.settings.threshold")
                    value: dialog.editor ? dialog.editor.threshold : ""
                    onTapped: thresholdSheet.open()
                }
            }

            FieldBox {
                objectName: "messageBox"
                Layout.fillWidth: true
                label: I18n.t("voice.settings.message")
                lines: 3
                value: dialog.editor ? dialog.editor.message : ""
                onTapped: messageSheet.open()
            }
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 16
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            spacing: 4
            ThemedTextButton {
                objectName: "alertCancelButton"
                text: I18n.t("cancel")
                onClicked: dialog.cancelRequested()
            }
            ThemedTextButton {
                objectName: "alertSaveButton"
                text: I18n.t("save")
                onClicked: dialog.saveRequested()
            }
        }
    }

    // Escape closes the dialog like cancel.
    onClosed: cancelRequested()

    ValueEditorSheet {
        id: nameSheet
        objectName: "nameSheet"
        title: I18n.t("voice.settings.alert_name")
        value: dialog.editor ? dialog.editor.name : ""
        onChanged: (text) => dialog.editor.name = text
        onConfirm: if (dialog.editor.confirmName()) close()
    }
    ValueEditorSheet {
        id: thresholdSheet
        objectName: "thresholdSheet"
        title: I18n.t("voice.settings.threshold")
        keyboardType: FloatingTextField.Decimal
        value: dialog.editor ? dialog.editor.threshold : ""
        onChanged: (text) => dialog.editor.threshold = text
        onConfirm: if (dialog.editor.confirmThreshold()) close()
    }
    ValueEditorSheet {
        id: messageSheet
        objectName: "messageSheet"
        title: I18n.t("voice.settings.message")
        value: dialog.editor ? dialog.editor.message : ""
        onChanged: (text) => dialog.editor.message = text
        onConfirm: if (dialog.editor.confirmMessage()) close()
    }
}
