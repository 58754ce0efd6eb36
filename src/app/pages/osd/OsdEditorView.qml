import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The OSD layout editor: the grid of OSD screen 1 with its enabled elements, a switch between
// the analog and the HD grid, and the list of all elements with a switch each. Wide windows show
// the list beside the grid; narrow ones open it as a side panel from the menu button.
Page {
    id: page
    objectName: "osdEditorView"
    required property OsdSettingsController controller
    property string routeName
    property var routeArguments
    readonly property bool wide: width >= 900

    background: Rectangle { color: Theme.background }

    header: PageTitleBar {
        title: I18n.t("osd.edit")
        actions: [
            PanelIconButton {
                objectName: "osdSelectorButton"
                visible: !page.wide
                anchors.verticalCenter: parent.verticalCenter
                iconName: "menu"
                ink: Theme.onSurface
                tooltip: I18n.t("osd.toggle_selector")
                onClicked: selectorDrawer.visible ? selectorDrawer.close() : selectorDrawer.open()
            },
            ThemedSwitch {
                objectName: "osdModeSwitch"
                anchors.verticalCenter: parent.verticalCenter
                accent: Theme.editFill
                checked: page.controller.isHdMode
                onToggled: {
                    page.controller.toggleOsdMode()
                    checked = Qt.binding(() => page.controller.isHdMode)
                }
            },
            Label {
                objectName: "osdModeLabel"
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 8
                rightPadding: 16
                text: page.controller.isHdMode ? I18n.t("osd.mode.hd") : I18n.t("osd.mode.analog")
                font.pixelSize: 14
                color: Theme.onSurface
            }
        ]
    }

    BusyIndicator {
        objectName: "osdLoading"
        anchors.centerIn: parent
        visible: !page.controller.isParametersLoaded
        running: visible
        palette.dark: Theme.editFill
    }

    RowLayout {
        anchors.fill: parent
        visible: page.controller.isParametersLoaded
        spacing: 0

        OsdLayoutCanvas {
            id: canvas
            objectName: "osdCanvas"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: page.controller.osdItems
            hdMode: page.controller.isHdMode
            selectedName: page.controller.hasSelectedItem ? page.controller.selectedItem.name : ""
            onItemSelected: item => page.controller.selectItem(item)
            onItemMoved: (item, column, row) => OsdEditorUtil.moveItem(page.controller, item, column, row)
        }

        OsdItemSelector {
            objectName: "osdSelectorWide"
            visible: page.wide
            Layout.preferredWidth: 280
            Layout.fillHeight: true
            controller: page.controller
            shadow: true
        }
    }

    Drawer {
        id: selectorDrawer
        objectName: "osdSelectorDrawer"
        edge: Qt.RightEdge
        width: 280
        height: page.height
        interactive: !page.wide
        onAboutToShow: if (page.wide) close()

        OsdItemSelector {
            anchors.fill: parent
            controller: page.controller
        }
    }
    onWideChanged: if (wide) selectorDrawer.close()
}
