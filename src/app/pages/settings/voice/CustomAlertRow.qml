import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One custom alert in the voice page's list: bell, name over its description ("Air Speed > 10.0"),
// edit and delete buttons and the on/off switch. A divider above separates it from the row before.
ColumnLayout {
    id: row
    property string alertName
    property string alertDescription
    property bool alertEnabled

    signal editRequested()
    signal deleteRequested()
    signal enabledToggled(bool on)

    spacing: 0

    Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        implicitHeight: 1
        color: Theme.divider
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 8
        Layout.topMargin: 8
        Layout.bottomMargin: 8
        spacing: 12

        AppIcon { name: "notifications"; size: 22; color: Theme.primary }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "alertName"
                Layout.fillWidth: true
                text: row.alertName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 15
                color: Theme.onSurface
            }
            Label {
                objectName: "alertDescription"
                Layout.fillWidth: true
                text: row.alertDescription
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13
                color: Theme.onSurfaceVariant
            }
        }

        ToolButton {
            objectName: "editAlertButton"
            contentItem: AppIcon { name: "edit"; size: 22; color: Theme.onSurfaceVariant }
            onClicked: row.editRequested()
        }
        ToolButton {
            objectName: "deleteAlertButton"
            contentItem: AppIcon { name: "delete"; size: 22; color: Theme.error }
            onClicked: row.deleteRequested()
        }
        ThemedSwitch {
            objectName: "alertSwitch"
            checked: row.alertEnabled
            onToggled: row.enabledToggled(checked)
        }
    }
}
