import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The display language: Simplified Chinese or English. A tap stores the choice and switches every
// open page at once (this one included); tapping the selected one stores it again.
Page {
    id: page
    objectName: "languageSettingsView"
    property string routeName
    property var routeArguments

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: I18n.t("language.settings.title") }

    component LanguageOption: ItemDelegate {
        id: option
        property string code
        property string glyph
        property string label
        readonly property bool selected: AppState.language === code

        Layout.fillWidth: true
        padding: 16
        onClicked: AppState.updateLanguageCode(option.code)
        background: Rectangle { color: option.down ? Theme.alpha(Theme.primary, 5) : "transparent" }
        contentItem: RowLayout {
            spacing: 16
            AppIcon { name: option.glyph; size: 24; color: option.selected ? Theme.primary : Theme.onSurfaceVariant }
            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: option.label
                font.pixelSize: 16
                color: Theme.onSurface
            }
            AppIcon {
                objectName: "checkMark"
                visible: option.selected
                name: "check_circle"
                size: 24
                color: Theme.primary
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
            spacing: 12

            Item { Layout.preferredHeight: 4 }

            SectionHeader { title: I18n.t("language.settings.select"); icon: "language" }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: options.implicitHeight
                radius: Theme.cardRadius
                color: Theme.surface
                border.color: Theme.divider
                clip: true

                ColumnLayout {
                    id: options
                    width: parent.width
                    spacing: 0

                    LanguageOption {
                        objectName: "chineseOption"
                        code: "zh_CN"
                        glyph: "translate"
                        label: I18n.t("settings.language.chinese")
                    }
                    Rectangle { Layout.fillWidth: true; Layout.leftMargin: 56; implicitHeight: 1; color: Theme.divider }
                    LanguageOption {
                        objectName: "englishOption"
                        code: "en_US"
                        glyph: "public"
                        label: I18n.t("settings.language.english")
                    }
                }
            }
        }
    }
}
