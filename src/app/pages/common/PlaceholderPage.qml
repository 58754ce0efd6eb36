import QtQuick
import QtQuick.Controls
import Skyvane.Core

// An empty page titled with its route name, for screens this build does not have.
Page {
    property string routeName
    property var routeArguments
    background: Rectangle { color: Theme.background }
    header: ToolBar {
        height: 56
        background: Rectangle { color: Theme.surface; Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.divider } }
        ToolButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            visible: Router.depth > 1
            text: "\u2190"
            onClicked: Router.back()
        }
        Label {
            anchors.centerIn: parent
            text: routeName
            font.pixelSize: Theme.titleSize
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
    }
}
