import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// The yes/no question: title, message, then Cancel and Confirm in this order. answered(true)
// comes from Confirm only; Cancel and every other way of closing (outside tap, Escape, the
// dialog being destroyed while open) answer false. It answers exactly once.
Dialog {
    id: dialog

    property string message
    property string cancelText: I18n.t("dialog.cancel")
    property string confirmText: I18n.t("dialog.confirm")
    // The confirm button's colour (the theme's error colour for a destructive answer).
    property color confirmTint: Theme.primary
    readonly property bool isAnswered: _answered
    property bool _answered: false

    signal answered(bool yes)

    function answer(yes) {
        if (_answered)
            return
        _answered = true
        answered(yes)
        if (opened || visible)
            close()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(420, parent ? parent.width - 48 : 420)
    padding: 24
    topPadding: 8

    background: Rectangle {
        radius: 16
        color: Theme.surface
    }

    header: Label {
        objectName: "confirmTitle"
        textFormat: Text.PlainText
        text: dialog.title
        visible: text.length > 0
        padding: 24
        bottomPadding: 0
        font.pixelSize: 20
        font.weight: Font.Medium
        color: Theme.onSurface
        wrapMode: Text.Wrap
    }

    contentItem: Label {
        objectName: "confirmMessage"
        textFormat: Text.PlainText
        text: dialog.message
        font.pixelSize: 15
        color: Theme.onSurfaceVariant
        wrapMode: Text.Wrap
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 16
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.top: parent.top
            spacing: 4
            ThemedTextButton {
                objectName: "confirmCancelButton"
                text: dialog.cancelText
                onClicked: dialog.answer(false)
            }
            ThemedTextButton {
                objectName: "confirmOkButton"
                text: dialog.confirmText
                tint: dialog.confirmTint
                onClicked: dialog.answer(true)
            }
        }
    }

    onClosed: answer(false)
    Component.onDestruction: {
        if (!_answered) {
            _answered = true
            answered(false)
        }
    }
}
