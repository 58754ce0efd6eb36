import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One stored flight in the records list: number and start time, a delete button, and its four
// figures. A tap anywhere but on the delete button opens the flight.
Rectangle {
    id: card
    objectName: "flightRecordCard"
    property int number
    property string startTimeText
    property string durationText
    property string maxAltitudeText
    property string maxSpeedText
    property string distanceText
    signal opened()
    signal deleteRequested()

    implicitHeight: content.implicitHeight + 32
    radius: Theme.cardRadius
    color: tap.pressed ? Theme.alpha(Theme.primary, 6) : Theme.surface
    border.color: Theme.divider

    MouseArea {
        id: tap
        anchors.fill: parent
        onClicked: card.opened()
    }

    ColumnLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                width: 40
                height: 40
                radius: 20
                color: Theme.alpha(Theme.primary, 12)
                AppIcon { anchors.centerIn: parent; name: "flight"; size: 22; color: Theme.primary }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "cardTitle"
                    text: "#" + card.number
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.onSurface
                }
                RowLayout {
                    spacing: 4
                    AppIcon { name: "schedule"; size: 14; color: Theme.onSurfaceVariant }
                    Label { text: card.startTimeText; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                }
            }
            ToolButton {
                background: Item {}
                objectName: "deleteButton"
                contentItem: AppIcon { name: "delete_outline"; size: 22; color: Theme.error }
                onClicked: card.deleteRequested()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            FlightRecordInfoItem {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                icon: "timer"
                label: I18n.t("flight.records.info.flight_time")
                value: card.durationText
            }
            Rectangle { width: 1; Layout.preferredHeight: 32; color: Theme.divider }
            FlightRecordInfoItem {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                icon: "height"
                label: I18n.t("flight.records.info.max_altitude")
                value: card.maxAltitudeText
            }
            Rectangle { width: 1; Layout.preferredHeight: 32; color: Theme.divider }
            FlightRecordInfoItem {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                icon: "speed"
                label: I18n.t("flight.records.info.max_speed")
                value: card.maxSpeedText
            }
            Rectangle { width: 1; Layout.preferredHeight: 32; color: Theme.divider }
            FlightRecordInfoItem {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                icon: "timeline"
                iconColor: Theme.secondary
                label: I18n.t("flight.records.info.distance")
                value: card.distanceText
            }
        }
    }
}
