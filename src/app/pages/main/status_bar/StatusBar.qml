import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The flight screen's status strip: across the top (48 px) or as a side panel. Fixed RC, GPS,
// arm and mode elements, the configurable items in the user's order and the settings button.
// A long press on any configurable or fixed element opens the items' sort dialog, so it stays
// reachable with every item switched off.
Rectangle {
    id: root
    required property StatusBarController controller
    property bool vertical: false
    // The window width the breakpoints look at.
    property real screenWidth: Window.window ? Window.window.width : width

    signal menuRequested()

    color: Theme.surface

    component Fixed: StatusItem {
        isVertical: root.vertical
        fontSize: root.vertical ? 12 : 0
        iconSize: root.vertical ? 16 : 0
        onLongPressed: root.controller.showSortDialog()
    }

    component RcElement: Fixed {
        objectName: "statusRc"
        icon: "signal_cellular_alt"
        label: root.vertical ? "RC" : I18n.t("status.rc")
        value: String(root.controller.rcValue)
        unit: "%"
        iconColor: root.controller.rcColor
        valueColor: root.controller.rcColor
        tappable: true
        onTapped: root.controller.showRcSignalSelector()
    }
    component GpsElement: Fixed {
        objectName: "statusGps"
        icon: "satellite_alt"
        label: "GPS"
        value: String(root.controller.satelliteCount)
        unit: root.vertical ? "" : I18n.t("flight.satellites")
        iconColor: root.controller.gpsColor
        valueColor: root.controller.gpsColor
    }
    component ArmElement: Fixed {
        objectName: "statusArm"
        icon: root.controller.armed ? "lock_open" : "lock_outline"
        label: I18n.t("status.state")
        value: root.controller.armed ? I18n.t("status.unlocked") : I18n.t("status.locked")
        iconColor: root.controller.armColor
        valueColor: root.controller.armColor
        tappable: true
        onTapped: root.controller.showArmDialog()
    }
    component ModeElement: Fixed {
        objectName: "statusMode"
        icon: root.controller.modeIcon
        label: I18n.t("status.mode")
        value: root.controller.flightMode
        iconColor: root.controller.modeColor
        valueColor: root.controller.modeColor
        tappable: true
        onTapped: root.controller.showModeSelector()
    }
    // A configurable item; the use site binds the model's roles.
    component ItemDelegate: StatusItem {
        property string itemId
        property bool hasValueColor
        objectName: "statusItem_" + itemId
        isVertical: root.vertical
        fontSize: root.vertical ? 12 : 0
        iconSize: root.vertical ? 16 : 0
        onTapped: root.controller.tapItem(itemId)
        onLongPressed: root.controller.showSortDialog()
    }
    // With every item switched off: the way back to the sort dialog.
    component EmptyHint: Text {
        objectName: "statusItemsEmpty"
        visible: root.controller.items.count === 0
        text: I18n.t("status.items_all_hidden")
        color: Theme.primary
        font.pixelSize: 12
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        maximumLineCount: 2
        verticalAlignment: Text.AlignVCenter
        MouseArea { anchors.fill: parent; onClicked: root.controller.showSortDialog() }
    }

    // The soft shadow below the strip.
    Rectangle {
        visible: !root.vertical
        anchors.top: parent.bottom
        width: parent.width
        height: 3
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.cardShadow }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    Loader {
        anchors.fill: parent
        sourceComponent: root.vertical ? verticalForm : horizontalForm
    }

    Component {
        id: horizontalForm
        RowLayout {
            objectName: "statusBarHorizontal"
            spacing: 0
            Item { objectName: "statusSideInset"; Layout.preferredWidth: root.controller.sideInset(root.screenWidth) }
            RcElement { Layout.preferredWidth: implicitWidth; Layout.fillHeight: true }
            Item { Layout.preferredWidth: 10 }
            GpsElement { Layout.preferredWidth: implicitWidth; Layout.fillHeight: true }
            Item { Layout.preferredWidth: 10 }
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 44
                ListView {
                    objectName: "statusItemsList"
                    anchors.fill: parent
                    orientation: ListView.Horizontal
                    spacing: 10
                    clip: true
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    model: root.controller.items
                    delegate: ItemDelegate {
                        height: 44
                        width: implicitWidth
                        itemId: model.itemId
                        icon: model.icon
                        label: I18n.t(model.labelKey)
                        value: model.value
                        unit: model.unit
                        iconColor: model.iconColor
                        valueColor: model.hasValueColor ? model.valueColor : Theme.onSurface
                        tappable: model.tappable
                    }
                }
                EmptyHint { anchors.fill: parent }
            }
            ArmElement { Layout.preferredWidth: implicitWidth; Layout.fillHeight: true }
            Item { Layout.preferredWidth: 12 }
            ModeElement { Layout.preferredWidth: implicitWidth; Layout.fillHeight: true }
            Item { Layout.preferredWidth: 12 }
            ToolButton {
                objectName: "statusSettingsButton"
                Layout.preferredWidth: 38
                Layout.preferredHeight: 38
                contentItem: AppIcon { name: "settings"; size: 24; color: Theme.primary }
                background: Rectangle { radius: 19; color: parent.down ? Theme.alpha(Theme.primary, 12) : "transparent" }
                onClicked: root.menuRequested()
            }
            Item { objectName: "statusEndGap"; Layout.preferredWidth: root.controller.endGap(root.screenWidth) }
            Item { Layout.preferredWidth: root.controller.sideInset(root.screenWidth) }
        }
    }

    Component {
        id: verticalForm
        ColumnLayout {
            objectName: "statusBarVertical"
            readonly property real panelWidth: root.width
            readonly property real half: (panelWidth - 18) / 2
            spacing: 6
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.topMargin: 8
                GridView {
                    id: grid
                    objectName: "statusItemsGrid"
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    cellWidth: Math.floor((root.width - 16) / 3)
                    cellHeight: 48
                    clip: true
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    model: root.controller.items
                    delegate: ItemDelegate {
                        width: (root.width - 16) / 3 - 4
                        height: 44
                        itemId: model.itemId
                        icon: model.icon
                        label: I18n.t(model.labelKey)
                        value: model.value
                        unit: model.unit
                        iconColor: model.iconColor
                        valueColor: model.hasValueColor ? model.valueColor : Theme.onSurface
                        tappable: model.tappable
                    }
                }
                EmptyHint { anchors.fill: parent; anchors.margins: 12; horizontalAlignment: Text.AlignHCenter }
            }
            Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }
            AbstractButton {
                objectName: "statusSettingsButton"
                Layout.alignment: Qt.AlignHCenter
                implicitHeight: 36
                implicitWidth: settingsRow.implicitWidth + 24
                onClicked: root.menuRequested()
                contentItem: Item {
                    Row {
                        id: settingsRow
                        anchors.centerIn: parent
                        spacing: 6
                        AppIcon { name: "settings"; size: 18; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: I18n.t("menu.settings")
                            color: Theme.primary
                            font.pixelSize: 14
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                background: Rectangle { radius: 8; color: parent.down ? Theme.alpha(Theme.primary, 12) : "transparent" }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: false
                Layout.preferredHeight: 48
                RcElement { Layout.preferredWidth: half; Layout.fillHeight: true; Layout.alignment: Qt.AlignHCenter }
                GpsElement { Layout.preferredWidth: half; Layout.fillHeight: true; Layout.alignment: Qt.AlignHCenter }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: false
                Layout.preferredHeight: 48
                Layout.bottomMargin: 8
                ModeElement { Layout.preferredWidth: half; Layout.fillHeight: true; Layout.alignment: Qt.AlignHCenter }
                ArmElement { Layout.preferredWidth: half; Layout.fillHeight: true; Layout.alignment: Qt.AlignHCenter }
            }
        }
    }

    FlightDialogsHost { dialogs: root.controller.dialogs }
    StatusItemsSortDialog { controller: root.controller }
}
