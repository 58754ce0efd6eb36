import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// How the flight screen looks: the status bar's orientation and side, the track's colour and
// width, the aircraft icon, the attitude ball's size and its inversions. Every control shows an
// AppState setting and changes it at once; nothing is kept here.
Page {
    id: page
    objectName: "interfaceSettingsView"
    property string routeName
    property var routeArguments

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: I18n.t("interface.settings.title") }

    component Section: ColumnLayout {
        id: section
        property string title
        default property alias body: card.data
        Layout.fillWidth: true
        spacing: 8
        Label {
            textFormat: Text.PlainText
            text: section.title
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.primary
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: card.implicitHeight + 24
            radius: Theme.cardRadius
            color: Theme.surface
            border.color: Theme.divider
            ColumnLayout {
                id: card
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
            }
        }
    }

    component LineLabel: Label {
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.onSurfaceVariant
    }

    component SwitchLine: RowLayout {
        id: line
        property string text
        property bool checked
        signal toggled(bool on)
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: line.text
            font.pixelSize: 14
            color: Theme.onSurface
        }
        Switch {
            id: toggle
            objectName: "switch"
            checked: line.checked
            onToggled: {
                line.toggled(toggle.checked)
                // Follow the setting again (a tap replaced the binding with a plain value).
                toggle.checked = Qt.binding(() => line.checked)
            }
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: Math.min(scroll.availableWidth - 32, 720)
            x: (scroll.availableWidth - width) / 2
            spacing: 16

            Item { Layout.preferredHeight: 0 }

            Section {
                objectName: "statusBarSection"
                title: I18n.t("interface.statusbar.style")
                LineLabel { text: I18n.t("interface.statusbar.orientation") }
                InterfaceOptionRow {
                    objectName: "orientationOptions"
                    options: [
                        { value: "horizontal", label: I18n.t("interface.statusbar.horizontal") },
                        { value: "vertical", label: I18n.t("interface.statusbar.vertical") }
                    ]
                    current: AppState.isVerticalStatusBar ? "vertical" : "horizontal"
                    onChosen: (value) => AppState.isVerticalStatusBar = (value === "vertical")
                }
                LineLabel {
                    objectName: "positionLabel"
                    visible: AppState.isVerticalStatusBar
                    text: I18n.t("interface.statusbar.position")
                }
                InterfaceOptionRow {
                    objectName: "positionOptions"
                    visible: AppState.isVerticalStatusBar
                    options: [
                        { value: "left", label: I18n.t("interface.statusbar.left") },
                        { value: "right", label: I18n.t("interface.statusbar.right") }
                    ]
                    current: AppState.isStatusBarOnLeft ? "left" : "right"
                    onChosen: (value) => AppState.isStatusBarOnLeft = (value === "left")
                }
            }

            Section {
                title: I18n.t("interface.track_line.title")
                ItemDelegate {
                    id: colorCard
                    objectName: "trackColorCard"
                    Layout.fillWidth: true
                    padding: 4
                    onClicked: colorDialog.open()
                    background: Rectangle { radius: 8; color: colorCard.down ? Theme.alpha(Theme.primary, 5) : Theme.surface }
                    contentItem: RowLayout {
                        spacing: 12
                        AppIcon { name: "palette"; size: 24; color: Theme.primary }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: I18n.t("interface.track_line.current")
                                font.pixelSize: 14
                                color: Theme.onSurface
                            }
                            Label {
                                Layout.fillWidth: true
                                textFormat: Text.PlainText
                                text: I18n.t("interface.track_line.tap_change")
                                font.pixelSize: 12
                                color: Theme.onSurfaceVariant
                                elide: Text.ElideRight
                            }
                        }
                        Rectangle {
                            objectName: "currentSwatch"
                            implicitWidth: 32
                            implicitHeight: 32
                            radius: 16
                            color: AppState.trackLineColor
                            border.color: Theme.divider
                        }
                    }
                }
            }

            Section {
                title: I18n.t("interface.track_line.width")
                InterfaceOptionRow {
                    objectName: "widthOptions"
                    options: [
                        { value: "thick", label: I18n.t("interface.track_line.width.thick") },
                        { value: "medium", label: I18n.t("interface.track_line.width.medium") },
                        { value: "thin", label: I18n.t("interface.track_line.width.thin") }
                    ]
                    current: AppState.trackLineWidth
                    onChosen: (value) => AppState.trackLineWidth = value
                }
            }

            Section {
                title: I18n.t("interface.aircraft.icon")
                InterfaceOptionRow {
                    objectName: "iconOptions"
                    options: [
                        { value: "style1", label: I18n.t("interface.aircraft.icon.style1"), image: MarkerUtil.aircraftImage("style1") },
                        { value: "style2", label: I18n.t("interface.aircraft.icon.style2"), image: MarkerUtil.aircraftImage("style2") },
                        { value: "style3", label: I18n.t("interface.aircraft.icon.style3"), image: MarkerUtil.aircraftImage("style3") }
                    ]
                    current: AppState.aircraftIcon
                    onChosen: (value) => AppState.aircraftIcon = value
                }
            }

            Section {
                title: I18n.t("interface.attitude.size")
                InterfaceOptionRow {
                    objectName: "ballSizeOptions"
                    options: [
                        { value: "large", label: I18n.t("interface.attitude.size.large") },
                        { value: "medium", label: I18n.t("interface.attitude.size.medium") },
                        { value: "small", label: I18n.t("interface.attitude.size.small") }
                    ]
                    current: AppState.attitudeBallSize
                    onChosen: (value) => AppState.attitudeBallSize = value
                }
            }

            Section {
                title: I18n.t("interface.attitude.inversion")
                SwitchLine {
                    objectName: "pitchInversion"
                    text: I18n.t("interface.attitude.pitch_inversion")
                    checked: AppState.attitudePitchInverted
                    onToggled: (on) => AppState.attitudePitchInverted = on
                }
                SwitchLine {
                    objectName: "rollInversion"
                    text: I18n.t("interface.attitude.roll_inversion")
                    checked: AppState.attitudeRollInverted
                    onToggled: (on) => AppState.attitudeRollInverted = on
                }
            }

            Item { Layout.preferredHeight: 16 }
        }
    }

    TrackColorDialog { id: colorDialog }
}
