import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// A tinted note with an icon: warnings (orange) and information (primary) of the calibration pages.
Rectangle {
    id: note
    property string text
    property bool warning: true
    property string icon: warning ? "warning_amber" : "info"
    readonly property color tint: warning ? Theme.warning : Theme.primary

    implicitHeight: row.implicitHeight + 20
    radius: 8
    color: Theme.alpha(tint, 10)
    border.color: Theme.alpha(tint, 30)
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        AppIcon { Layout.alignment: Qt.AlignTop; name: note.icon; size: 20; color: note.tint }
        Label {
            Layout.fillWidth: true
            text: note.text
            wrapMode: Text.WordWrap
            color: Theme.onSurface
        }
    }
}
