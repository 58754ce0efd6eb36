import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Skyvane.Core

// A short notice at the bottom of the window: a title over a message in light text on a dark
// strip, 8 px from the window's edges. It shows while `shown` is true; its owner decides how
// long that is.
Popup {
    id: notice
    property bool shown: false
    property string title
    property string message

    parent: T.Overlay.overlay
    visible: shown
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose
    x: 8
    y: (parent ? parent.height : 0) - height - 8
    width: (parent ? parent.width : 0) - 16
    padding: 14
    background: Rectangle { radius: 4; color: Theme.noticeBackground }
    contentItem: Column {
        spacing: 2
        Text {
            objectName: "noticeTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: notice.title
            color: Theme.onPrimary
            font.pixelSize: 14
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Text {
            objectName: "noticeMessage"
            width: parent.width
            textFormat: Text.PlainText
            text: notice.message
            color: Theme.onPrimary
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
    }
}
