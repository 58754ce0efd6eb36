import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The sort dialog of the status items: drag a row by its handle to move it, switch a row on or
// off, then save; reset restores the defaults after a question. A tap outside leaves it open.
Popup {
    id: dialog
    required property StatusBarController controller
    readonly property StatusItemSortController sort: controller.sortDialog
    readonly property real screenW: parent ? parent.width : 800
    readonly property real screenH: parent ? parent.height : 600
    readonly property bool landscape: screenW > screenH
    readonly property int rowHeight: landscape ? 44 : 52

    objectName: "statusItemsSortDialog"
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    visible: sort !== null
    width: screenW * (landscape ? 0.85 : 0.8)
    height: Math.min(screenH * 0.9, Math.max(landscape ? 300 : 400, screenH * (landscape ? 0.85 : 0.7)))
    padding: 16
    background: Rectangle { radius: 16; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppIcon { name: "reorder"; size: 22; color: Theme.primary }
            Text {
                Layout.fillWidth: true
                text: I18n.t("status.items_sort")
                font.pixelSize: 17
                font.bold: true
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Text {
                text: I18n.t("status.drag_to_sort")
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator {
                anchors.centerIn: parent
                running: dialog.sort === null || !dialog.sort.initialized || dialog.sort.count === 0
                visible: running
            }
            ListView {
                id: list
                objectName: "sortList"
                anchors.fill: parent
                clip: true
                interactive: !dragging
                property bool dragging: false
                model: dialog.sort
                boundsBehavior: Flickable.DragAndOvershootBounds
                ScrollIndicator.vertical: ScrollIndicator {}
                moveDisplaced: Transition { NumberAnimation { properties: "y"; duration: 150 } }

                delegate: Item {
                    id: row
                    required property int index
                    required property string itemId
                    required property string nameKey
                    required property string icon
                    required property color iconColor
                    required property bool itemVisible
                    objectName: "sortRow_" + itemId
                    width: list.width
                    height: dialog.rowHeight
                    z: card.lifted ? 10 : 0

                    Rectangle {
                        id: card
                        property bool lifted: handleArea.drag.active
                        width: parent.width
                        height: parent.height - 4
                        radius: card.lifted ? 10 : 6
                        color: card.lifted ? Theme.surface : "transparent"
                        scale: card.lifted ? 1.05 : 1
                        border.width: card.lifted ? 1 : 0
                        border.color: Theme.inputBorder
                        Behavior on scale { NumberAnimation { duration: 120 } }

                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 4
                            anchors.rightMargin: 4
                            spacing: 10
                            Rectangle {
                                objectName: "sortHandle"
                                Layout.preferredWidth: 32
                                Layout.preferredHeight: 32
                                radius: 6
                                color: Theme.alpha(Theme.primary, 8)
                                AppIcon { anchors.centerIn: parent; name: "drag_handle"; size: 20; color: Theme.onSurfaceVariant }
                                MouseArea {
                                    id: handleArea
                                    anchors.fill: parent
                                    drag.target: card
                                    drag.axis: Drag.YAxis
                                    drag.threshold: 2
                                    onPressed: list.dragging = true
                                    onReleased: {
                                        list.dragging = false
                                        const centre = row.y + card.y + dialog.rowHeight / 2
                                        const gap = Math.max(0, Math.min(dialog.sort.count,
                                                                         Math.floor(centre / dialog.rowHeight + 0.5)))
                                        const from = row.index
                                        card.y = 0
                                        dialog.sort.reorder(from, gap)
                                    }
                                    onCanceled: { list.dragging = false; card.y = 0 }
                                }
                            }
                            AppIcon { name: row.icon; size: 22; color: row.iconColor }
                            Text {
                                Layout.fillWidth: true
                                text: row.nameKey.length > 0 ? I18n.t(row.nameKey) : row.itemId
                                font.pixelSize: 15
                                color: Theme.onSurface
                                opacity: row.itemVisible ? 1 : 0.5
                                elide: Text.ElideRight
                            }
                            Switch {
                                objectName: "sortSwitch_" + row.itemId
                                checked: row.itemVisible
                                palette.dark: Theme.primary
                                palette.midlight: Theme.alpha(Theme.grey, 30)
                                onToggled: dialog.sort.setVisible(row.index, checked)
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Button {
                id: resetButton
                objectName: "sortReset"
                flat: true
                enabled: dialog.sort !== null && !dialog.sort.busy
                contentItem: Row {
                    spacing: 4
                    AppIcon { name: "refresh"; size: 18; color: Theme.secondary; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        text: I18n.t("common.reset")
                        color: Theme.secondary
                        font.pixelSize: 14
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                background: Rectangle { radius: 8; color: resetButton.down ? Theme.alpha(Theme.secondary, 15) : "transparent" }
                onClicked: dialog.sort.requestReset()
            }
            Item { Layout.fillWidth: true }
            ThemedTextButton {
                objectName: "sortCancel"
                text: I18n.t("common.cancel")
                onClicked: dialog.sort.cancel()
            }
            FilledButton {
                objectName: "sortSave"
                text: I18n.t("common.save")
                enabled: dialog.sort !== null && dialog.sort.canSave
                onClicked: dialog.sort.save()
            }
        }
    }
}
