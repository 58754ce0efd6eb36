import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// The update dialog of the update service: the published build and its notes, "update now"
// (opens the download page) and, unless the update is forced, "update later". It adapts to the
// window: landscape, compact (portrait below 700 high) and regular.
T.Popup {
    id: dialog
    required property VersionService service

    readonly property real windowWidth: parent ? parent.width : 800
    readonly property real windowHeight: parent ? parent.height : 600
    readonly property bool landscape: windowWidth > windowHeight
    readonly property bool compact: !landscape && windowHeight < 700
    readonly property string layoutName: landscape ? "landscape" : (compact ? "compact" : "regular")
    readonly property bool forced: service.forceUpdate

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: forced ? T.Popup.NoAutoClose : T.Popup.CloseOnPressOutside
    width: landscape ? Math.min(500, windowWidth - 32) : (windowWidth > 600 ? 400 : windowWidth - 32)
    height: Math.min(implicitHeight, windowHeight * (landscape ? 0.9 : (compact ? 0.85 : 0.8)))
    implicitHeight: column.implicitHeight
    padding: 0

    // Black at 60 %.
    T.Overlay.modal: Rectangle { color: Theme.alpha(Theme.scrim, 60) }

    function sync() {
        if (service.updateDialogOpen && !opened)
            open()
        else if (!service.updateDialogOpen && (opened || visible))
            close()
    }
    Component.onCompleted: sync()
    onClosed: if (service.updateDialogOpen) service.dismissUpdateDialog()
    Connections {
        target: dialog.service
        function onUpdateDialogOpenChanged() { dialog.sync() }
    }

    background: Rectangle { radius: 16; color: Theme.surface; clip: true }

    contentItem: ColumnLayout {
        id: column
        spacing: 0

        Rectangle {
            objectName: "updateHeader"
            Layout.fillWidth: true
            implicitHeight: 64
            color: Theme.primary
            radius: 16
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 16; color: Theme.primary }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                spacing: 10
                AppIcon { name: "system_update"; size: 26; color: Theme.onPrimary }
                Label {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: I18n.t("version.update_available")
                    elide: Text.ElideRight
                    font.pixelSize: 18
                    font.weight: Font.DemiBold
                    color: Theme.onPrimary
                }
                Rectangle {
                    objectName: "buildBadge"
                    visible: dialog.landscape
                    radius: 10
                    implicitWidth: badgeText.implicitWidth + 16
                    implicitHeight: 22
                    color: Theme.alpha(Theme.onPrimary, 20)
                    Label {
                        id: badgeText
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: dialog.service.latestBuildNumber
                        font.pixelSize: 12
                        color: Theme.onPrimary
                    }
                }
            }
        }

        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: body.implicitHeight + 32
            contentHeight: body.implicitHeight + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: body
                x: 20
                y: 16
                width: parent.width - 40
                spacing: 12

                Rectangle {
                    objectName: "newVersionBox"
                    visible: !dialog.landscape
                    Layout.fillWidth: true
                    implicitHeight: versionColumn.implicitHeight + 24
                    radius: 12
                    color: Theme.alpha(Theme.primary, 8)
                    ColumnLayout {
                        id: versionColumn
                        anchors.centerIn: parent
                        spacing: 2
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            textFormat: Text.PlainText
                            text: I18n.t("version.new_version")
                            font.pixelSize: 13
                            color: Theme.onSurfaceVariant
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            textFormat: Text.PlainText
                            text: dialog.service.latestBuildNumber
                            font.pixelSize: 30
                            font.weight: Font.Bold
                            color: Theme.primary
                        }
                    }
                }

                ColumnLayout {
                    objectName: "whatsNewBox"
                    visible: dialog.service.releaseNotes.length > 0
                    Layout.fillWidth: true
                    spacing: 6
                    Label {
                        textFormat: Text.PlainText
                        text: I18n.t("version.whats_new")
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: Math.min(notes.implicitHeight + 20,
                                                 dialog.landscape ? 120 : (dialog.compact ? 150 : 200))
                        radius: 8
                        color: Theme.background
                        Flickable {
                            id: notesFlick
                            anchors.fill: parent
                            anchors.margins: 10
                            contentHeight: notes.implicitHeight
                            clip: true
                            boundsBehavior: Flickable.StopAtBounds
                            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                            Label {
                                id: notes
                                width: notesFlick.width - 12
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                text: dialog.service.releaseNotes
                                font.pixelSize: 14
                                color: Theme.onSurface
                            }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    spacing: 12
                    Button {
                        objectName: "updateLaterButton"
                        visible: !dialog.forced
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 42
                        onClicked: dialog.service.closeUpdateDialog()
                        contentItem: Label {
                            text: I18n.t("version.update_later")
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: Theme.primary
                            font.pixelSize: 15
                        }
                        background: Rectangle {
                            radius: Theme.buttonRadius
                            color: parent.down ? Theme.alpha(Theme.primary, 8) : "transparent"
                            border.color: Theme.primary
                        }
                    }
                    Button {
                        objectName: "updateNowButton"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: 42
                        onClicked: dialog.service.doUpdate()
                        contentItem: Label {
                            text: I18n.t("version.update_now")
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: Theme.onPrimary
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                        }
                        background: Rectangle {
                            radius: Theme.buttonRadius
                            color: parent.down ? Qt.darker(Theme.primary, 1.1) : Theme.primary
                        }
                    }
                }
            }
        }
    }
}
