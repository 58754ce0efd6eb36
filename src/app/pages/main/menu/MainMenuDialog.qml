import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The main menu: eight tiles leading to every other screen. `show()` opens it; a tile, the close
// button or a tap outside closes it.
Popup {
    id: dialog
    objectName: "mainMenu"

    readonly property MainMenuController menu: MainMenuController { id: menuController }
    readonly property real windowWidth: parent ? parent.width : 0
    readonly property int columns: menuController.columnCount(width)

    // The tiles in grid order.
    readonly property var tiles: [
        { tile: MainMenuController.Connection, icon: "link", title: "connection.settings.title", subtitle: "" },
        { tile: MainMenuController.Settings, icon: "settings", title: "dialog.main_menu.settings",
          subtitle: "dialog.main_menu.settings_desc" },
        { tile: MainMenuController.FlightData, icon: "flight", title: "dialog.main_menu.flight_data",
          subtitle: "dialog.main_menu.flight_data_desc" },
        { tile: MainMenuController.Calibration, icon: "settings_input_component", title: "dialog.main_menu.calibration",
          subtitle: "dialog.main_menu.calibration_desc" },
        { tile: MainMenuController.Mission, icon: "edit_location_alt", title: "dialog.main_menu.mission",
          subtitle: "dialog.main_menu.mission_desc" },
        { tile: MainMenuController.Parameters, icon: "tune", title: "dialog.main_menu.parameters",
          subtitle: "dialog.main_menu.parameters_desc" },
        { tile: MainMenuController.FcSettings, icon: "flight_takeoff", title: "dialog.main_menu.fc_settings",
          subtitle: "dialog.main_menu.fc_settings_desc" },
        { tile: MainMenuController.Rtsp, icon: "live_tv", title: "dialog.main_menu.toolbox",
          subtitle: "dialog.main_menu.toolbox_desc" }
    ]

    function show() {
        if (menuController.open())
            open()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: menuController.menuWidth(windowWidth)
    height: Math.min(implicitHeight, (parent ? parent.height : 0) * 0.8)
    padding: 16
    onClosed: menuController.close()

    background: Rectangle { radius: 12; color: Theme.background }

    contentItem: ColumnLayout {
        spacing: 12

        Item {
            Layout.fillWidth: true
            implicitHeight: Math.max(titleLabel.implicitHeight, closeButton.implicitHeight)
            Label {
                id: titleLabel
                objectName: "mainMenuTitle"
                anchors.centerIn: parent
                text: I18n.t("dialog.main_menu.title")
                color: Theme.onSurface
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            ToolButton {
                id: closeButton
                objectName: "mainMenuClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon { name: "close"; size: 20; color: Theme.onSurfaceVariant }
                focusPolicy: Qt.NoFocus
                background: Rectangle {
                    radius: width / 2
                    color: closeButton.hovered ? Theme.divider : "transparent"
                }
                onClicked: dialog.close()
            }
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: grid.implicitHeight
            contentWidth: width
            contentHeight: grid.implicitHeight
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollIndicator.vertical: ScrollIndicator {}

            Grid {
                id: grid
                objectName: "mainMenuGrid"
                width: scroller.width
                columns: dialog.columns
                spacing: 8
                readonly property real tileWidth: (width - (columns - 1) * spacing) / columns

                Repeater {
                    model: dialog.tiles
                    MainMenuTile {
                        required property var modelData
                        objectName: "menuTile" + modelData.tile
                        width: grid.tileWidth
                        height: width / 2.2
                        iconName: modelData.icon
                        title: I18n.t(modelData.title)
                        subtitle: modelData.tile === MainMenuController.Connection
                                  ? (dialog.menu.connectedAtOpen ? I18n.t("connection.settings.status_connected")
                                                                 : I18n.t("connection.settings.status_disconnected"))
                                  : I18n.t(modelData.subtitle)
                        dimmed: dialog.menu.isGated(modelData.tile) && !dialog.menu.parametersComplete
                        onClicked: {
                            dialog.close()
                            dialog.menu.activate(modelData.tile)
                        }
                    }
                }
            }
        }
    }
}
