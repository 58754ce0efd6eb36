import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// One toast: the kind's icon and colour, the title over the message, a close button, and a
// bar that runs down over the toast's lifetime.
Item {
    id: card

    property string kind
    property string title
    property string message
    property color accent
    property string icon
    property int duration: 2000
    property real elapsed: 0

    signal closeRequested()

    implicitWidth: 340
    implicitHeight: Math.max(56, body.implicitHeight + 24)

    // Shadow, then the card.
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: 10
        color: Theme.cardShadow
    }
    Rectangle {
        id: box
        anchors.fill: parent
        radius: 8
        color: Theme.surface
        border.width: 1
        border.color: Theme.alpha(card.accent, 30)
        clip: true

        AppIcon {
            id: kindIcon
            objectName: "toastIcon"
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.top: parent.top
            anchors.topMargin: 14
            name: card.icon
            size: 24
            color: card.accent
        }

        Column {
            id: body
            anchors.left: kindIcon.right
            anchors.leftMargin: 12
            anchors.right: closeButton.left
            anchors.top: parent.top
            anchors.topMargin: 12
            spacing: 2
            Label {
                objectName: "toastTitle"
                width: parent.width
                textFormat: Text.PlainText
                text: card.title
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: card.accent
                elide: Text.ElideRight
            }
            Label {
                objectName: "toastMessage"
                width: parent.width
                textFormat: Text.PlainText
                text: card.message
                font.pixelSize: 13
                color: Theme.onSurface
                wrapMode: Text.Wrap
                visible: text.length > 0
            }
        }

        AbstractButton {
            id: closeButton
            objectName: "toastClose"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 6
            width: 32
            height: 32
            background: Rectangle {
                radius: 16
                color: closeButton.down ? Theme.alpha(Theme.onSurface, 10) : "transparent"
            }
            contentItem: AppIcon {
                name: "close"
                size: 18
                color: Theme.onSurfaceVariant
            }
            onClicked: card.closeRequested()
        }

        Rectangle {
            objectName: "toastProgress"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            height: 3
            width: parent.width * Math.max(0, 1 - card.elapsed / Math.max(1, card.duration))
            color: card.accent
        }
    }
}
