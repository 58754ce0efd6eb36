import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The stored flights, newest first, twenty at a time: pull down to refresh, load the next page
// at the end of the list, delete a flight after a confirmation, tap a card to play it back.
Page {
    id: page
    objectName: "flightRecordsView"
    required property FlightRecordsController controller
    property string routeName
    property var routeArguments
    readonly property bool hasNotices: controller.recordingOffText !== "" || controller.movedAsideText !== ""

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: I18n.t("flight.records.title") }

    // What the database could not do at start: recording off and why, a damaged file moved aside.
    Column {
        id: notices
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        visible: page.hasNotices
        spacing: 8
        NoticeBox {
            objectName: "recordingOffNotice"
            width: parent.width
            visible: text !== ""
            icon: "warning"
            tint: Theme.warning
            text: page.controller.recordingOffText
        }
        NoticeBox {
            objectName: "movedAsideNotice"
            width: parent.width
            visible: text !== ""
            icon: "info"
            tint: Theme.tertiary
            text: page.controller.movedAsideText
        }
    }
    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: page.hasNotices ? notices.bottom : parent.top
        anchors.bottom: parent.bottom

        // Loading: a progress ring above its text.
        ColumnLayout {
            objectName: "loadingView"
            anchors.centerIn: parent
            visible: page.controller.isLoading
            spacing: 16
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                running: parent.visible
                palette.dark: Theme.primary
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: I18n.t("flight.records.loading")
                color: Theme.onSurfaceVariant
            }
        }

        // No flights yet.
        ColumnLayout {
            objectName: "emptyView"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            visible: !page.controller.isLoading && page.controller.records.count === 0
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 96
                height: 96
                radius: 48
                color: Theme.alpha(Theme.primary, 10)
                AppIcon { anchors.centerIn: parent; name: "flight_takeoff"; size: 48; color: Theme.primary }
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: I18n.t("flight.records.empty.title")
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                // Recording off: the notice above says why; no call to connect and record.
                text: page.controller.recordingOffText !== "" ? I18n.t("flight.records.empty.subtitle_off")
                                                               : I18n.t("flight.records.empty.subtitle")
                color: Theme.onSurfaceVariant
            }
        }

        ListView {
            id: list
            objectName: "recordList"
            anchors.fill: parent
            anchors.margins: 12
            visible: !page.controller.isLoading && page.controller.records.count > 0
            model: page.controller.records
            spacing: 12
            clip: true
            boundsBehavior: Flickable.DragOverBounds
            readonly property bool pulled: contentY < originY - 64

            // Pull to refresh: let go while pulled past the mark.
            onDragEnded: if (pulled) page.controller.refreshRecords()
            header: Item {
                width: list.width
                height: list.pulled ? 40 : 0
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                    visible: list.pulled
                    running: visible
                    palette.dark: Theme.primary
                }
            }

            delegate: FlightRecordCard {
                width: ListView.view.width
                number: index + 1
                startTimeText: model.startTimeText
                durationText: { Translator.revision; return page.controller.formatDuration(model.duration) }
                maxAltitudeText: model.maxAltitude.toFixed(1) + "m"
                maxSpeedText: model.maxSpeed.toFixed(1) + "km/h"
                distanceText: page.controller.formatDistance(model.distance)
                onOpened: page.controller.openRecord(model.id)
                onDeleteRequested: deleteDialog.ask(model.id, model.startTimeText)
            }

            footer: Item {
                width: list.width
                height: 64
                ThemedTextButton {
                    id: loadMore
                    objectName: "loadMoreButton"
                    anchors.centerIn: parent
                    visible: page.controller.hasMoreRecords
                    text: I18n.t("flight.records.load_more")
                    onClicked: page.controller.loadMoreRecords()
                    contentItem: Row {
                        spacing: 4
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: loadMore.text
                            font: loadMore.font
                            color: Theme.primary
                        }
                        AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "keyboard_arrow_down"; size: 20; color: Theme.primary }
                    }
                }
                Label {
                    objectName: "noMoreLabel"
                    anchors.centerIn: parent
                    visible: !page.controller.hasMoreRecords
                    text: I18n.t("flight.records.no_more")
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }

    FlightRecordDeleteDialog {
        id: deleteDialog
        onConfirmed: (id) => page.controller.deleteRecord(id)
    }
}
