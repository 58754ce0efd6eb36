import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The status bar's place on the flight screen: a 48 px strip across the top, or a side panel.
// Until the status bar itself exists it shows the link, the flight mode, the satellites and the
// arm state, and holds the ways to the connection and calibration pages that the main menu will
// take over.
Rectangle {
    id: root
    property bool vertical: false
    property var connectionState: null
    property var telemetry: null

    readonly property bool linked: connectionState !== null && connectionState.isConnected
    color: Theme.surface

    // The soft shadow along the edge facing the map.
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

    component StatusField: RowLayout {
        property string icon
        property string value
        property color tint: Theme.onSurface
        spacing: 4
        AppIcon { name: parent.icon; size: 18; color: parent.tint }
        Label {
            text: parent.value
            // Texts from the aircraft are never markup.
            textFormat: Text.PlainText
            color: parent.tint
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }

    GridLayout {
        id: grid
        anchors.fill: parent
        anchors.leftMargin: root.vertical ? 12 : (root.width >= 600 ? 16 : 12)
        anchors.rightMargin: anchors.leftMargin
        anchors.topMargin: root.vertical ? 16 : 0
        flow: root.vertical ? GridLayout.TopToBottom : GridLayout.LeftToRight
        columns: root.vertical ? 1 : 9
        rows: root.vertical ? 9 : 1
        columnSpacing: 12
        rowSpacing: 12

        StatusField {
            objectName: "statusLink"
            Layout.alignment: Qt.AlignVCenter
            icon: root.linked ? "link" : "link_off"
            value: root.linked ? I18n.t("connection.settings.status_connected")
                               : I18n.t("connection.settings.status_disconnected")
            tint: root.linked ? Theme.primary : Theme.grey
        }
        StatusField {
            objectName: "statusSatellites"
            icon: "gps_fixed"
            value: root.telemetry ? String(root.telemetry.satelliteCount) : "0"
        }
        StatusField {
            objectName: "statusMode"
            icon: "flight"
            value: root.telemetry ? root.telemetry.flightMode : ""
        }
        StatusField {
            objectName: "statusArmed"
            icon: root.telemetry && root.telemetry.armed ? "lock_open" : "lock"
            value: ""
            tint: root.telemetry && root.telemetry.armed ? Theme.error : Theme.onSurfaceVariant
        }
        Item { Layout.fillWidth: true; Layout.fillHeight: true }
        ThemedTextButton {
            objectName: "homeConnectionButton"
            Layout.alignment: Qt.AlignVCenter
            text: I18n.t("connection.settings.title")
            onClicked: Router.toNamed("/settings/connection")
        }
        ThemedTextButton {
            objectName: "homeCalibrationButton"
            Layout.alignment: Qt.AlignVCenter
            text: I18n.t("page.fc_calibration.title")
            onClicked: Router.toNamed("/fc_calibration")
        }
    }
}
