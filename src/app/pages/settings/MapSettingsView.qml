import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The map source (stored on AppState as its position) and the access token the WMTS source needs.
// The token field is masked and never shows the stored token; the route's MapSettingsController
// checks and stores it.
Page {
    id: page
    objectName: "mapSettingsView"
    property string routeName
    property var routeArguments
    required property MapSettingsController controller

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: I18n.t("map.settings.title") }

    component Heading: RowLayout {
        property string text
        spacing: 8
        Rectangle { implicitWidth: 4; implicitHeight: 18; radius: 2; color: Theme.primary }
        Label {
            textFormat: Text.PlainText
            text: parent.text
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
    }

    component SourceRow: ItemDelegate {
        id: row
        property int source
        property string glyph
        property string title
        property string description
        readonly property bool selected: AppState.mapSource === source

        Layout.fillWidth: true
        padding: 14
        onClicked: AppState.mapSource = row.source
        // Clear unless pressed, so the card's rounded corners and border show.
        background: Rectangle { color: Theme.alpha(Theme.primary, row.down ? 5 : 0) }
        contentItem: RowLayout {
            spacing: 14
            RadioButton {
                objectName: "radio"
                // Shows the stored choice only; the tap changes AppState, never the button itself.
                checkable: false
                checked: row.selected
                palette.text: Theme.primary
                onClicked: AppState.mapSource = row.source
            }
            AppIcon { name: row.glyph; size: 24; color: row.selected ? Theme.primary : Theme.onSurface }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: row.title
                    font.pixelSize: 16
                    font.weight: row.selected ? Font.DemiBold : Font.Normal
                    color: row.selected ? Theme.primary : Theme.onSurface
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: row.description
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                    elide: Text.ElideRight
                }
            }
        }
    }

    component Divider: Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: Math.min(scroll.availableWidth - 32, 720)
            x: (scroll.availableWidth - width) / 2
            spacing: 12

            Item { Layout.preferredHeight: 4 }

            Heading { text: I18n.t("map.settings.type") }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: sources.implicitHeight
                radius: Theme.cardRadius
                color: Theme.surface
                border.color: Theme.divider
                clip: true

                ColumnLayout {
                    id: sources
                    width: parent.width
                    spacing: 0
                    SourceRow {
                        objectName: "source0"
                        source: 0
                        glyph: "map"
                        title: I18n.t("map.type.tianditu")
                        description: I18n.t("map.type.tianditu.desc")
                    }
                    Divider {}
                    SourceRow {
                        objectName: "source1"
                        source: 1
                        glyph: "public"
                        title: I18n.t("map.type.google")
                        description: I18n.t("map.type.google.desc")
                    }
                    Divider {}
                    SourceRow {
                        objectName: "source2"
                        source: 2
                        glyph: "terrain"
                        title: I18n.t("map.type.opentopomap")
                        description: I18n.t("map.type.opentopomap.desc")
                    }
                }
            }

            Heading { Layout.topMargin: 12; text: I18n.t("map.settings.token") }

            Rectangle {
                objectName: "tokenCard"
                Layout.fillWidth: true
                implicitHeight: tokenColumn.implicitHeight + 32
                radius: Theme.cardRadius
                color: Theme.surface
                border.color: Theme.divider

                ColumnLayout {
                    id: tokenColumn
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10

                    Label {
                        Layout.fillWidth: true
                        textFormat: Text.PlainText
                        text: I18n.t("map.settings.token.hint")
                        font.pixelSize: 13
                        color: Theme.onSurfaceVariant
                        wrapMode: Text.Wrap
                    }
                    RowLayout {
                        spacing: 8
                        AppIcon {
                            name: page.controller.hasWmtsToken ? "check_circle" : "error_outline"
                            size: 18
                            color: page.controller.hasWmtsToken ? Theme.success : Theme.grey
                        }
                        Label {
                            objectName: "tokenStatus"
                            textFormat: Text.PlainText
                            text: page.controller.hasWmtsToken ? I18n.t("map.settings.token.set")
                                                               : I18n.t("map.settings.token.unset")
                            font.pixelSize: 13
                            color: Theme.onSurface
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        TextField {
                            id: tokenField
                            objectName: "tokenField"
                            Layout.fillWidth: true
                            echoMode: TextInput.Password
                            placeholderText: I18n.t("map.settings.token.placeholder")
                            placeholderTextColor: Theme.hint
                            color: Theme.onSurface
                            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                            leftPadding: 12
                            background: Rectangle {
                                radius: Theme.buttonRadius
                                color: Theme.inputFill
                                border.width: tokenField.activeFocus ? 1.5 : 1
                                border.color: tokenField.activeFocus ? Theme.primary : Theme.inputBorder
                            }
                            onAccepted: saveButton.clicked()
                        }
                        FilledButton {
                            id: saveButton
                            objectName: "tokenSave"
                            text: I18n.t("map.settings.token.save")
                            enabled: tokenField.text.length > 0
                            onClicked: {
                                if (page.controller.saveWmtsToken(tokenField.text))
                                    tokenField.clear()
                            }
                        }
                        ThemedTextButton {
                            objectName: "tokenClear"
                            visible: page.controller.hasWmtsToken
                            text: I18n.t("map.settings.token.clear")
                            onClicked: page.controller.clearWmtsToken()
                        }
                    }
                }
            }

            Item { Layout.preferredHeight: 16 }
        }
    }
}
