import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The list of every element of OSD screen 1, enabled or not, each with its on/off switch.
// A tap on a row selects the element; the switch follows the vehicle's reported value.
Rectangle {
    id: panel
    required property OsdSettingsController controller
    property bool shadow: false

    color: Theme.surface

    Rectangle {
        visible: panel.shadow
        anchors.right: parent.left
        width: 5
        height: parent.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "transparent" }
            GradientStop { position: 1.0; color: Theme.cardShadow }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            AppIcon { name: "apps"; size: 18; color: Theme.onSurface }
            Label {
                Layout.fillWidth: true
                text: I18n.t("osd.selector_title")
                font.pixelSize: 16
                font.bold: true
                color: Theme.onSurface
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }

        ListView {
            objectName: "osdItemList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: panel.controller.osdItems
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: OsdItemRow {
                required property var modelData
                width: ListView.view.width
                item: modelData
                onSelected: panel.controller.selectItem(modelData)
                onToggled: OsdEditorUtil.toggleItemEnabled(panel.controller, modelData)
            }
        }
    }
}
