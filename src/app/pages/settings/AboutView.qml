import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// What is running and who makes it: version and build, the update check, copyright and contact,
// the website and the feedback page. Works on the settings hub's controller; the version texts
// are read once when the page is built.
Page {
    id: page
    objectName: "aboutView"
    property string routeName
    property var routeArguments
    // The hub's controller; null when the hub is not on the stack (the page then shows its start values).
    property SettingsController controller: null

    readonly property string appVersion: controller ? controller.appVersion : "1.0.0"
    readonly property string buildNumber: controller ? controller.buildNumber : "1"
    readonly property bool checking: controller ? controller.isCheckingUpdate : false
    readonly property string copyrightText: I18n.t("about.copyright_year").split("{year}").join(new Date().getFullYear())

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: I18n.t("about.title") }

    // One line of a card: an icon, the label, the value and an optional trailing sign.
    component AboutTile: ItemDelegate {
        id: tile
        property string glyph
        property string label
        property string value
        property bool link: false
        property bool chevron: false
        property bool busy: false

        Layout.fillWidth: true
        implicitHeight: 44
        leftPadding: 16
        rightPadding: 16
        topPadding: 0
        bottomPadding: 0
        hoverEnabled: enabled && chevron
        background: Rectangle { color: tile.down ? Theme.alpha(Theme.primary, 5) : "transparent" }
        contentItem: RowLayout {
            spacing: 12
            AppIcon { name: tile.glyph; size: 20; color: Theme.primary }
            Label {
                textFormat: Text.PlainText
                text: tile.label
                font.pixelSize: 15
                color: Theme.onSurface
            }
            Label {
                objectName: "tileValue"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                textFormat: Text.PlainText
                text: tile.value
                elide: Text.ElideLeft
                font.pixelSize: 14
                color: tile.link ? Theme.primary : Theme.onSurfaceVariant
            }
            BusyIndicator {
                objectName: "tileSpinner"
                visible: tile.busy
                running: tile.busy
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
            }
            AppIcon {
                visible: tile.chevron && !tile.busy
                name: "chevron_right"
                size: 20
                color: Theme.onSurfaceVariant
            }
        }
    }

    component AboutCard: Rectangle {
        default property alias rows: column.data
        Layout.fillWidth: true
        implicitHeight: column.implicitHeight + 8
        radius: Theme.cardRadius
        color: Theme.surface
        border.color: Theme.divider
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: 4
            spacing: 0
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: Math.min(scroll.availableWidth - 32, 640)
            x: (scroll.availableWidth - width) / 2
            spacing: 16

            Item { Layout.preferredHeight: 4 }

            AboutCard {
                Item {
                    Layout.fillWidth: true
                    implicitHeight: identity.implicitHeight + 24
                    Column {
                        id: identity
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 16
                        spacing: 8
                        Rectangle {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 72
                            height: 72
                            radius: 16
                            color: Theme.alpha(Theme.primary, 10)
                            clip: true
                            Image {
                                objectName: "appIcon"
                                anchors.fill: parent
                                source: "qrc:/assets/icons/skyvane.svg"
                                sourceSize: Qt.size(72, 72)
                                fillMode: Image.PreserveAspectFit
                            }
                        }
                        Label {
                            anchors.horizontalCenter: parent.horizontalCenter
                            textFormat: Text.PlainText
                            text: "Skyvane"
                            font.pixelSize: 20
                            font.weight: Font.DemiBold
                            color: Theme.onSurface
                        }
                    }
                }
                AboutTile {
                    objectName: "versionTile"
                    glyph: "info"
                    label: I18n.t("about.version")
                    value: page.appVersion
                }
                AboutTile {
                    objectName: "buildTile"
                    glyph: "build"
                    label: I18n.t("about.build")
                    value: page.buildNumber
                }
                AboutTile {
                    objectName: "updateTile"
                    glyph: "system_update"
                    label: I18n.t("version.check_update")
                    chevron: true
                    busy: page.checking
                    enabled: !page.checking && page.controller !== null
                    onClicked: page.controller.checkForUpdates()
                }
            }

            AboutCard {
                AboutTile {
                    objectName: "copyrightTile"
                    glyph: "copyright"
                    label: I18n.t("about.copyright")
                    value: page.copyrightText
                }
                AboutTile {
                    objectName: "contactTile"
                    glyph: "email"
                    label: I18n.t("about.contact")
                    value: I18n.t("about.contact_email")
                }
            }

            AboutCard {
                AboutTile {
                    objectName: "websiteTile"
                    glyph: "language"
                    label: I18n.t("about.website")
                    value: I18n.t("about.website_url")
                    link: true
                    chevron: true
                    enabled: page.controller !== null
                    onClicked: page.controller.openWebsite()
                }
                AboutTile {
                    objectName: "feedbackTile"
                    glyph: "feedback"
                    label: I18n.t("about.feedback")
                    value: I18n.t("about.view")
                    link: true
                    chevron: true
                    onClicked: Router.toNamed("/feedback")
                }
            }

            Item { Layout.preferredHeight: 16 }
        }
    }
}
