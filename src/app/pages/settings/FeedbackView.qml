import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The feedback form: a type, a title, a description and an optional e-mail address. The check
// is the page's FeedbackFormState; a valid form goes to the settings hub's controller, which keeps
// it on this computer and leaves the page. The type choice lives in that controller.
Page {
    id: page
    objectName: "feedbackView"
    property string routeName
    property var routeArguments
    // The hub's controller; null when the hub is not on the stack (the page then shows its start values).
    property SettingsController controller: null

    readonly property bool wide: width > 1200
    readonly property string selectedType: controller ? controller.feedbackType : "bug"

    function submit() {
        if (!form.validate(titleField.text, contentArea.text, contactField.text) || !page.controller)
            return
        page.controller.submitFeedback(page.controller.feedbackType, titleField.text, contentArea.text,
                                       contactField.text)
    }

    FeedbackFormState { id: form }

    background: Rectangle { color: Theme.background }
    header: PageTitleBar {
        title: I18n.t("feedback.title")
        actions: [
            ToolButton {
                objectName: "titleSubmit"
                contentItem: RowLayout {
                    spacing: 4
                    AppIcon { name: "send"; size: 20; color: Theme.primary }
                    Label { text: I18n.t("feedback.submit"); color: Theme.primary; font.pixelSize: 15 }
                }
                onClicked: page.submit()
            }
        ]
    }

    component SectionLabel: RowLayout {
        property string text
        property bool required: false
        spacing: 0
        Label {
            textFormat: Text.PlainText
            text: parent.text
            font.pixelSize: 15
            font.weight: Font.Medium
            color: Theme.onSurface
        }
        Label {
            visible: parent.required
            text: " *"
            font.pixelSize: 15
            color: Theme.error
        }
    }

    component ErrorLine: Label {
        property string key
        visible: key.length > 0
        textFormat: Text.PlainText
        text: key.length > 0 ? I18n.t(key) : ""
        font.pixelSize: 12
        color: Theme.error
    }

    component TypeChip: ItemDelegate {
        id: chip
        property string value
        property string glyph
        property color tint
        property string label
        readonly property bool selected: page.selectedType === value

        padding: 10
        leftPadding: 14
        rightPadding: 14
        onClicked: if (page.controller) page.controller.feedbackType = chip.value
        background: Rectangle {
            radius: 20
            color: chip.selected ? Theme.alpha(chip.tint, 12) : Theme.surface
            border.color: chip.selected ? chip.tint : Theme.divider
            border.width: chip.selected ? 2 : 1
        }
        contentItem: RowLayout {
            spacing: 6
            AppIcon { name: chip.glyph; size: 18; color: chip.selected ? chip.tint : Theme.grey }
            Label {
                textFormat: Text.PlainText
                text: chip.label
                font.pixelSize: 14
                font.bold: chip.selected
                color: chip.selected ? chip.tint : Theme.grey
            }
        }
    }

    component FieldBox: TextField {
        Layout.fillWidth: true
        font.pixelSize: 15
        color: Theme.onSurface
        placeholderTextColor: Theme.hint
        background: Rectangle {
            radius: 8
            color: Theme.inputFill
            border.color: parent.activeFocus ? Theme.primary : Theme.inputBorder
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: Math.min(scroll.availableWidth - (page.wide ? 96 : 32), 760)
            x: (scroll.availableWidth - width) / 2
            spacing: 10

            Item { Layout.preferredHeight: page.wide ? 16 : 4 }

            Label {
                text: "提交反馈"
                font.pixelSize: page.wide ? 26 : 22
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: "请详细描述您的问题或建议，我们会认真对待每一条反馈"
                font.pixelSize: 14
                color: Theme.onSurfaceVariant
            }

            Item { Layout.preferredHeight: 6 }
            SectionLabel { text: I18n.t("feedback.type") }
            Flow {
                objectName: "typeChips"
                Layout.fillWidth: true
                spacing: 10
                TypeChip { objectName: "chip_bug"; value: "bug"; glyph: "bug_report"; tint: Theme.red; label: I18n.t("feedback.type.bug") }
                TypeChip { objectName: "chip_suggestion"; value: "suggestion"; glyph: "lightbulb"; tint: Theme.warning; label: I18n.t("feedback.type.suggestion") }
                TypeChip { objectName: "chip_question"; value: "question"; glyph: "help"; tint: Theme.primary; label: I18n.t("feedback.type.question") }
                TypeChip { objectName: "chip_other"; value: "other"; glyph: "chat_bubble"; tint: Theme.success; label: I18n.t("feedback.type.other") }
            }

            Item { Layout.preferredHeight: 6 }
            SectionLabel { text: I18n.t("feedback.title_label"); required: true }
            FieldBox {
                id: titleField
                objectName: "titleField"
                placeholderText: I18n.t("feedback.title_hint")
            }
            ErrorLine { objectName: "titleError"; key: form.titleError }

            Item { Layout.preferredHeight: 6 }
            SectionLabel { text: I18n.t("feedback.content_label"); required: true }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: contentArea.font.pixelSize * 1.4 * 6 + 24
                TextArea {
                    id: contentArea
                    objectName: "contentArea"
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 15
                    color: Theme.onSurface
                    placeholderText: I18n.t("feedback.content_hint")
                    placeholderTextColor: Theme.hint
                    background: Rectangle {
                        radius: 8
                        color: Theme.inputFill
                        border.color: contentArea.activeFocus ? Theme.primary : Theme.inputBorder
                    }
                }
            }
            ErrorLine { objectName: "contentError"; key: form.contentError }

            Item { Layout.preferredHeight: 6 }
            SectionLabel { text: I18n.t("feedback.contact_label") }
            Label {
                textFormat: Text.PlainText
                text: I18n.t("feedback.contact_description")
                font.pixelSize: 12
                color: Theme.grey
            }
            FieldBox {
                id: contactField
                objectName: "contactField"
                leftPadding: 40
                placeholderText: I18n.t("feedback.contact_hint")
                AppIcon {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "email"
                    size: 18
                    color: Theme.onSurfaceVariant
                }
            }
            ErrorLine { objectName: "contactError"; key: form.contactError }

            Item { Layout.preferredHeight: 10 }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                Button {
                    objectName: "cancelButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 44
                    text: "取消"
                    onClicked: Router.back()
                    contentItem: Label {
                        text: parent.text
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
                    objectName: "submitButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 2
                    implicitHeight: 44
                    onClicked: page.submit()
                    contentItem: RowLayout {
                        spacing: 6
                        Item { Layout.fillWidth: true }
                        AppIcon { name: "send"; size: 18; color: Theme.onPrimary }
                        Label { text: I18n.t("feedback.submit"); color: Theme.onPrimary; font.pixelSize: 15 }
                        Item { Layout.fillWidth: true }
                    }
                    background: Rectangle {
                        radius: Theme.buttonRadius
                        color: parent.down ? Qt.darker(Theme.primary, 1.1) : Theme.primary
                    }
                }
            }
            Item { Layout.preferredHeight: 24 }
        }
    }
}
