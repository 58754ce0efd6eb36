import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The guide card that opens a calibration page: heading, picture, what will happen, a warning
// and the Start button.
Rectangle {
    id: guide
    property string headingIcon
    property string heading
    property alias picture: pictureSlot.data
    property string description
    property string note
    property string startText
    signal start()

    implicitHeight: column.implicitHeight + 48
    radius: Theme.cardRadius
    color: Theme.surface
    border.color: Theme.divider

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16
        RowLayout {
            spacing: 10
            AppIcon {
                Layout.alignment: Qt.AlignVCenter
                name: guide.headingIcon
                size: 26
                color: Theme.primary
            }
            Label {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: guide.heading
                font.pixelSize: 18
                font.bold: true
                color: Theme.onSurface
                elide: Text.ElideRight
            }
        }
        Item {
            id: pictureSlot
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 160
            implicitHeight: 160
        }
        Label {
            Layout.fillWidth: true
            text: guide.description
            wrapMode: Text.WordWrap
            color: Theme.onSurface
        }
        NoteBox { Layout.fillWidth: true; text: guide.note }
        CalButton {
            objectName: "startButton"
            Layout.alignment: Qt.AlignHCenter
            text: guide.startText
            iconName: "play_arrow"
            onClicked: guide.start()
        }
    }
}
