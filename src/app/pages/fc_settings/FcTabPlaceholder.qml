import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// What the settings page shows for a tab this build does not have.
Item {
    objectName: "fcTabPlaceholder"

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "construction"; size: 48; color: Theme.lightGrey }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: I18n.t("fc.settings.unavailable")
            color: Theme.onSurfaceVariant
        }
    }
}
