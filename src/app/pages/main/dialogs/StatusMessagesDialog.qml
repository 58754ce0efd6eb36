import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The vehicle's status texts, newest at the bottom, each with its arrival time and the colour and
// icon of its severity; "Clear All" empties the record's list. Rows and count follow the record
// while the dialog is open. `open()` shows it; an action or a tap outside closes it.
Popup {
    id: dialog
    objectName: "statusMessagesDialog"

    required property MainController controller
    readonly property StatusMessagesController messages: StatusMessagesController {
        telemetryService: dialog.controller ? dialog.controller.telemetryService : null
    }
    readonly property real windowWidth: parent ? parent.width : 0
    readonly property real windowHeight: parent ? parent.height : 0

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.max(Math.min(720, windowWidth - 80), Math.min(280, windowWidth))
    padding: 24
    bottomPadding: 8

    background: Rectangle { radius: 16; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppIcon { name: "message"; size: 24; color: Theme.primary }
            Label {
                objectName: "statusMessagesTitle"
                Layout.fillWidth: true
                text: I18n.t("status.messages")
                color: Theme.onSurface
                font.pixelSize: 18
                font.bold: true
                elide: Text.ElideRight
            }
            Rectangle {
                radius: 12
                color: Theme.alpha(Theme.primary, 20)
                implicitWidth: Math.max(badgeText.implicitWidth + 16, implicitHeight)
                implicitHeight: badgeText.implicitHeight + 8
                Text {
                    id: badgeText
                    objectName: "statusMessagesCount"
                    anchors.centerIn: parent
                    text: dialog.messages.count
                    color: Theme.primary
                    font.pixelSize: 14
                    font.bold: true
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: dialog.windowHeight * 0.5

            Column {
                objectName: "statusMessagesEmpty"
                anchors.centerIn: parent
                width: parent.width
                visible: dialog.messages.count === 0
                spacing: 8
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "mark_unread_chat_alt"
                    size: 40
                    color: Theme.lightGrey
                }
                Text {
                    width: parent.width
                    text: I18n.t("status.no_messages")
                    color: Theme.onSurfaceVariant
                    font.pixelSize: 16
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }

            // Row 0 of the model is the newest text; laid out from the bottom, it is the bottom
            // row, and the view opens (and stays, while the user has not scrolled up) at it.
            ListView {
                id: list
                objectName: "statusMessagesList"
                anchors.fill: parent
                visible: dialog.messages.count > 0
                clip: true
                verticalLayoutDirection: ListView.BottomToTop
                boundsBehavior: Flickable.StopAtBounds
                model: dialog.messages.rows
                ScrollIndicator.vertical: ScrollIndicator {}

                delegate: Item {
                    id: rowItem
                    required property int index
                    required property string text
                    required property string icon
                    required property color color
                    required property string time
                    objectName: "statusMessageRow" + index
                    width: list.width
                    height: rowLayout.implicitHeight + 16

                    RowLayout {
                        id: rowLayout
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8
                        AppIcon {
                            Layout.alignment: Qt.AlignTop
                            name: rowItem.icon
                            size: 20
                            color: rowItem.color
                        }
                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            radius: 4
                            color: Theme.alpha(Theme.grey, 15)
                            implicitWidth: timeText.implicitWidth + 12
                            implicitHeight: 20
                            Text {
                                id: timeText
                                objectName: "statusMessageTime"
                                anchors.centerIn: parent
                                text: rowItem.time
                                color: Theme.onSurfaceVariant
                                font.pixelSize: 12
                                font.family: "monospace"
                            }
                        }
                        Text {
                            objectName: "statusMessageText"
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            topPadding: 1
                            // What the vehicle sent, never read as markup.
                            textFormat: Text.PlainText
                            text: rowItem.text
                            color: rowItem.color
                            font.pixelSize: 14
                            wrapMode: Text.Wrap
                        }
                    }

                    // Between this row and the newer one below it.
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        visible: rowItem.index > 0
                        color: Theme.alpha(Theme.grey, 20)
                    }
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            ThemedTextButton {
                objectName: "statusMessagesClear"
                leftPadding: 12
                rightPadding: 12
                iconName: "delete_sweep"
                tint: Theme.lightRed
                text: I18n.t("status.clear")
                onClicked: {
                    dialog.messages.clearAll()
                    dialog.close()
                }
            }
            ThemedTextButton {
                objectName: "statusMessagesClose"
                leftPadding: 12
                rightPadding: 12
                iconName: "close"
                text: I18n.t("common.close")
                onClicked: dialog.close()
            }
        }
    }
}
