import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// Asks before a flight is deleted; shows the flight's start time. Delete starts the deletion and
// closes at once; Cancel or a tap outside closes without deleting.
Dialog {
    id: dialog
    objectName: "deleteRecordDialog"
    property string recordId
    property string startTimeText
    signal confirmed(string id)

    function ask(id, startTime) {
        recordId = id
        startTimeText = startTime
        open()
    }

    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: Math.min(parent ? parent.width - 48 : 400, 400)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 20
    background: Rectangle { radius: 16; color: Theme.surface }

    header: RowLayout {
        spacing: 12
        Item { width: 8 }
        Rectangle {
            Layout.topMargin: 20
            width: 36
            height: 36
            radius: 10
            color: Theme.alpha(Theme.error, 12)
            AppIcon { anchors.centerIn: parent; name: "warning"; size: 20; color: Theme.error }
        }
        Label {
            Layout.topMargin: 20
            Layout.fillWidth: true
            text: I18n.t("flight.records.delete.title")
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        Label {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: I18n.t("flight.records.delete.message")
            color: Theme.onSurface
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 40
            radius: 8
            color: Theme.background
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                spacing: 8
                AppIcon { name: "schedule"; size: 16; color: Theme.onSurfaceVariant }
                Label { text: dialog.startTimeText; color: Theme.onSurfaceVariant }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        ThemedTextButton {
            objectName: "deleteCancel"
            Layout.bottomMargin: 12
            text: I18n.t("flight.records.delete.cancel")
            onClicked: dialog.close()
        }
        Button {
            id: confirm
            objectName: "deleteConfirm"
            Layout.bottomMargin: 12
            Layout.rightMargin: 16
            text: I18n.t("flight.records.delete.confirm")
            contentItem: Label { text: confirm.text; color: Theme.onError; horizontalAlignment: Text.AlignHCenter }
            background: Rectangle { radius: 8; color: confirm.down ? Qt.darker(Theme.error, 1.1) : Theme.error }
            onClicked: {
                dialog.confirmed(dialog.recordId)
                dialog.close()
            }
        }
    }
}
