import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The settings hub: the link summary, the personalisation pages (map, interface, voice, language)
// and the about page, each a card that opens its page. The link summary comes from the route's
// SettingsController; the other summaries follow AppState.
Page {
    id: page
    objectName: "settingsHubView"
    property string routeName
    property var routeArguments
    required property SettingsController controller

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: I18n.t("settings.title") }

    component Summary: Label {
        textFormat: Text.PlainText
        font.pixelSize: 13
        color: Theme.grey
        elide: Text.ElideRight
    }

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

            SectionHeader { title: I18n.t("settings.section.connection"); icon: "link" }

            SettingsEntryCard {
                objectName: "connectionEntry"
                glyph: "settings_input_antenna"
                title: I18n.t("settings.connection.title")
                onTapped: Router.toNamed("/settings/connection")

                Summary {
                    objectName: "linkNotConnected"
                    visible: !page.controller.linkConnected
                    text: I18n.t("settings.connection.not_connected")
                }
                Label {
                    objectName: "linkBadge"
                    visible: page.controller.linkConnected
                    textFormat: Text.PlainText
                    text: page.controller.linkBadge
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 2
                    bottomPadding: 2
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Theme.primary
                    background: Rectangle { radius: 6; color: Theme.alpha(Theme.primary, 10) }
                }
                Summary {
                    objectName: "linkDetail"
                    Layout.fillWidth: true
                    visible: page.controller.linkConnected && text.length > 0
                    text: page.controller.linkDetail
                }
            }

            SectionHeader {
                Layout.topMargin: 12
                title: I18n.t("settings.section.personalization")
                icon: "tune"
            }

            SettingsEntryCard {
                objectName: "mapEntry"
                glyph: "map"
                title: I18n.t("settings.map.title")
                onTapped: Router.toNamed("/settings/map")
                Summary {
                    objectName: "mapSummary"
                    Layout.fillWidth: true
                    text: AppState.useVectorMap ? I18n.t("settings.map.vector") : I18n.t("settings.map.satellite")
                }
            }

            SettingsEntryCard {
                objectName: "interfaceEntry"
                glyph: "palette"
                title: I18n.t("settings.interface.title")
                onTapped: Router.toNamed("/settings/interface")
                Summary {
                    objectName: "interfaceSummary"
                    Layout.fillWidth: true
                    text: I18n.t("settings.interface.desc")
                }
            }

            SettingsEntryCard {
                objectName: "voiceEntry"
                glyph: "record_voice_over"
                title: I18n.t("settings.voice.title")
                onTapped: Router.toNamed("/settings/voice")
                Summary {
                    objectName: "voiceSummary"
                    Layout.fillWidth: true
                    text: AppState.isTtsEnabled ? I18n.t("settings.voice.enabled") : I18n.t("settings.voice.disabled")
                    color: AppState.isTtsEnabled ? Theme.primary : Theme.grey
                }
            }

            SettingsEntryCard {
                objectName: "languageEntry"
                glyph: "translate"
                title: I18n.t("settings.language.title")
                onTapped: Router.toNamed("/settings/language")
                Summary {
                    objectName: "languageSummary"
                    Layout.fillWidth: true
                    text: AppState.language === "zh_CN" ? I18n.t("language.chinese") : I18n.t("language.english")
                }
            }

            SectionHeader {
                Layout.topMargin: 12
                title: I18n.t("settings.section.other")
                icon: "more_horiz"
            }

            SettingsEntryCard {
                objectName: "aboutEntry"
                glyph: "info"
                title: I18n.t("settings.about.title")
                onTapped: Router.toNamed("/settings/about")
            }

            Item { Layout.preferredHeight: 16 }
        }
    }
}
