import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// A page's flat title bar: the title centred, a back arrow while there is a page to go back to,
// and the page's own action buttons (`actions`) at the right.
ToolBar {
    id: bar
    property string title
    property alias actions: actionRow.data

    implicitHeight: 56
    background: Rectangle {
        color: Theme.surface
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.divider }
    }

    ToolButton {
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: Router.depth > 1
        contentItem: AppIcon { name: "arrow_back"; size: 24; color: Theme.onSurface }
        onClicked: Router.back()
    }

    Label {
        objectName: "pageTitle"
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: bar.title
        font.pixelSize: Theme.titleSize
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }

    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
    }
}
