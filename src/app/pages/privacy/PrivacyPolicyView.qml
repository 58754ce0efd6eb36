import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The first page on a fresh installation: the privacy policy, agree or leave.
Page {
    id: page
    objectName: "privacyPage"
    property string routeName
    property var routeArguments
    // Back navigation is refused while the policy is shown.
    readonly property bool allowBack: false
    // The consent could not be stored: the page says so and stays.
    property bool storeFailed: false

    background: Rectangle { color: Theme.background }

    // After the first frame: the interface follows the device language (AppState is not loaded
    // yet, and the stored language returns with the flight screen).
    Component.onCompleted: Qt.callLater(function() { Translator.setLocaleName(Shell.deviceLocaleName()) })

    function agree() {
        spinner.open()
        try {
            // A consent that was not stored would bring the policy back at the next start
            // while the user believes they agreed: stay here and say so.
            page.storeFailed = !Shell.storeBool("privacy_is_agreed", true)
            if (page.storeFailed)
                throw new Error("privacy_is_agreed was not stored")
            spinner.close()
            if (!Router.offAllNamed("/home"))
                throw new Error("route /home is missing")
        } catch (e) {
            if (spinner.opened) spinner.close()
            UiUtil.show("error", "初始化失败: " + e)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 32
        spacing: 20

        Label {
            objectName: "privacyTitle"
            Layout.alignment: Qt.AlignHCenter
            text: I18n.t("privacy.title")
            font.pixelSize: 28
            font.bold: true
            color: Theme.onSurface
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: Theme.cardRadius
            color: Theme.surface
            border.color: Theme.divider

            ScrollView {
                id: scroll
                anchors.fill: parent
                anchors.margins: 20
                clip: true
                contentWidth: availableWidth
                Label {
                    objectName: "privacyContent"
                    width: scroll.availableWidth
                    text: I18n.t("privacy.content")
                    wrapMode: Text.Wrap
                    font.pixelSize: 15
                    lineHeight: 1.35
                    color: Theme.onSurface
                }
            }
        }

        Label {
            objectName: "storeError"
            visible: page.storeFailed
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: I18n.t("privacy.store_failed")
            font.pixelSize: 14
            color: Theme.error
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 16

            Button {
                id: disagreeButton
                objectName: "disagreeButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: I18n.t("privacy.disagree")
                padding: 14
                contentItem: Label {
                    text: disagreeButton.text; color: Theme.primary
                    horizontalAlignment: Text.AlignHCenter; font.pixelSize: 16
                }
                background: Rectangle {
                    radius: Theme.buttonRadius
                    color: disagreeButton.down ? Theme.alpha(Theme.primary, 10) : "transparent"
                    border.color: Theme.primary
                }
                onClicked: exitDialog.open()
            }
            Button {
                id: agreeButton
                objectName: "agreeButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: I18n.t("privacy.agree")
                padding: 14
                contentItem: Label {
                    text: agreeButton.text; color: Theme.onPrimary
                    horizontalAlignment: Text.AlignHCenter; font.pixelSize: 16
                }
                background: Rectangle {
                    radius: Theme.buttonRadius
                    color: agreeButton.down ? Theme.tertiary : Theme.primary
                }
                onClicked: page.agree()
            }
        }
    }

    Popup {
        id: spinner
        objectName: "privacySpinner"
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        background: Rectangle { radius: 12; color: Theme.surface }
        BusyIndicator { running: spinner.opened }
    }

    Dialog {
        id: exitDialog
        objectName: "exitDialog"
        anchors.centerIn: parent
        width: Math.min(page.width * 0.8, 440)
        modal: true
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        title: I18n.t("privacy.exit.title")
        background: Rectangle { radius: Theme.cardRadius; color: Theme.surface }
        Label {
            width: parent.width
            text: I18n.t("privacy.exit.message")
            wrapMode: Text.Wrap
            color: Theme.onSurface
        }
        footer: DialogButtonBox {
            background: null
            Button {
                objectName: "exitCancel"
                text: I18n.t("privacy.exit.cancel")
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "exitConfirm"
                text: I18n.t("privacy.exit.confirm")
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: Shell.quit()
    }
}
