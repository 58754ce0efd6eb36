import QtQuick
import Skyvane
import Skyvane.Core

// The column of map controls, top to bottom: status messages, more data, map type, follow,
// locate, set home; 8 apart, and a hidden control keeps its gap.
Column {
    id: root
    required property MainController controller
    readonly property MapViewController map: controller.mapViewController
    readonly property bool positionValid: controller.telemetryService !== null
                                          && controller.telemetryService.isPositionValid

    signal statusMessagesRequested()
    signal moreDataRequested()

    spacing: 0

    // A control that takes no room while hidden; the 8 gaps are items of their own and stay.
    component Slot: Item {
        property bool shown: true
        default property alias content: holder.data
        width: 32
        height: 32
        visible: shown
        Item { id: holder; anchors.fill: parent }
    }
    component Gap: Item { width: 1; height: 8 }

    Slot {
        shown: root.controller.hasStatusMessages
        MapControlButton {
            objectName: "statusTextButton"
            iconName: "chat_bubble_outline"
            tooltip: I18n.t("status.messages")
            onClicked: root.statusMessagesRequested()
        }
    }
    Gap {}
    Slot {
        shown: root.controller.connectionState !== null && root.controller.connectionState.isConnected
        MapControlButton {
            objectName: "moreDataButton"
            iconName: "insert_chart"
            tooltip: I18n.t("button.more_data")
            onClicked: root.moreDataRequested()
        }
    }
    Gap {}
    Slot {
        MapControlButton {
            objectName: "mapTypeButton"
            // Names the map now shown, not the one it switches to.
            iconName: AppState.useVectorMap ? "map" : "satellite"
            tooltip: AppState.useVectorMap ? I18n.t("map.vector") : I18n.t("map.satellite")
            onClicked: root.map.toggleMapType()
        }
    }
    Gap {}
    Slot {
        shown: root.positionValid
        MapControlButton {
            objectName: "followButton"
            iconName: "flight"
            tooltip: I18n.t("button.follow")
            isActive: root.map.mapState.followAircraft
            onClicked: root.map.toggleFollowAircraft(root.positionValid)
        }
    }
    Gap {}
    Slot {
        MapControlButton {
            objectName: "locateButton"
            iconName: "navigation"
            tooltip: I18n.t("button.locate")
            onClicked: root.map.locate()
        }
    }
    Gap {}
    Slot {
        MapControlButton {
            objectName: "setHomeButton"
            iconName: "home"
            tooltip: I18n.t("button.set_home")
            opacity: root.map.canSetHome ? 1 : 0.5
            onClicked: root.map.setHomeToAircraft()
        }
    }
}
