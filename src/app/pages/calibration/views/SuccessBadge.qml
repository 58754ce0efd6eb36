import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The success view of a calibration: a check badge that scales in along an elastic curve, the
// message and one button that closes the page.
ColumnLayout {
    id: success
    property string message
    property string buttonText
    property string buttonIcon: "check_circle"
    signal done()

    // Plays the scale-in from the start.
    function play() { grow.restart() }

    spacing: 20
    Rectangle {
        id: badge
        objectName: "successBadge"
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 120
        implicitHeight: 120
        radius: 60
        color: Theme.alpha(Theme.success, 20)
        border.color: Theme.success
        border.width: 3
        AppIcon { anchors.centerIn: parent; name: "check"; size: 72; color: Theme.success }
        NumberAnimation on scale { id: grow; from: 0; to: 1; duration: 800; easing.type: Easing.OutElastic }
    }
    Label {
        objectName: "successMessage"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: success.message
        wrapMode: Text.WordWrap
        font.pixelSize: 16
        color: Theme.onSurface
    }
    CalButton {
        objectName: "doneButton"
        Layout.alignment: Qt.AlignHCenter
        outlined: true
        text: success.buttonText
        iconName: success.buttonIcon
        onClicked: success.done()
    }
}
