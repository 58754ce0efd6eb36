import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The parameter-loading banner: a dark box over the bottom of the map while a parameter
// download is under way, until it completes or the user closes it.
Rectangle {
    id: root
    required property MainController controller

    visible: controller.paramBannerVisible
    implicitHeight: row.implicitHeight + 20
    radius: 10
    color: Theme.scrim

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 6
        spacing: 12

        AppIcon { name: "file_download"; size: 22; color: Theme.primary }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: I18n.t("loading.parameters")
                    color: Theme.onScrim
                    font.pixelSize: 14
                    font.weight: Font.Medium
                }
                Label {
                    objectName: "paramProgressText"
                    text: root.controller.paramProgress + "%"
                    color: Theme.onScrim
                    font.pixelSize: 14
                }
            }
            Rectangle {
                Layout.fillWidth: true
                height: 4
                radius: 2
                color: Theme.scrimTrack
                Rectangle {
                    objectName: "paramProgressBar"
                    width: parent.width * Math.max(0, Math.min(1, root.controller.paramProgress / 100))
                    height: parent.height
                    radius: 2
                    color: Theme.primary
                }
            }
        }
        ToolButton {
            objectName: "paramProgressClose"
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            contentItem: AppIcon { name: "close"; size: 20; color: Theme.onScrim }
            background: Item {}
            onClicked: root.controller.closeParamProgress()
        }
    }
}
