import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane.Core

// A tinted line with an icon and a text that wraps.
Rectangle {
    id: notice
    property string icon
    property string text
    property color tint: Theme.primary
    property color textColor: Qt.darker(tint, 1.25)

    implicitHeight: noticeRow.implicitHeight + 20
    radius: Theme.buttonRadius
    color: Theme.alpha(tint, 10)
    border.color: Theme.alpha(tint, 30)
    RowLayout {
        id: noticeRow
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        AppIcon { Layout.alignment: Qt.AlignTop; name: notice.icon; size: 20; color: notice.tint }
        Label {
            objectName: "noticeText"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: notice.text
            color: notice.textColor
            wrapMode: Text.Wrap
        }
    }
}
