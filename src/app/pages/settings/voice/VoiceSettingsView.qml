import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The voice page: speech on or off, its language, rate, volume and alert interval, the custom
// alerts, and the announcement switches. Every control writes its AppState field at once; the
// page's own state lists the speech languages and runs the alert dialog and delete question.
Page {
    id: page
    objectName: "voiceSettingsPage"
    property string routeName
    property var routeArguments
    readonly property VoiceSettingsState pageState: st
    readonly property AppState settings: st.appState

    VoiceSettingsState { id: st }
    Component.onCompleted: st.loadLanguages()
    Component.onDestruction: st.close()
    StackView.onRemoved: st.close()

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: I18n.t("voice.settings.title") }

    // A value row with a slider below it.
    component SliderRow: VoiceRow {
        id: sliderRow
        property alias slider: rowSlider
        property string valueText
        Label {
            objectName: sliderRow.objectName + "Value"
            text: sliderRow.valueText
            textFormat: Text.PlainText
            font.pixelSize: 15
            color: Theme.primary
        }
        below: Slider {
            id: rowSlider
            objectName: sliderRow.objectName + "Slider"
            Layout.fillWidth: true
            snapMode: Slider.SnapAlways
        }
    }

    Flickable {
        id: flick
        objectName: "voiceFlick"
        anchors.fill: parent
        contentWidth: width
        contentHeight: body.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            x: (flick.width - width) / 2
            y: 24
            width: Math.min(flick.width - 48, 760)
            spacing: 24

            VoiceSection {
                objectName: "basicSection"
                Layout.fillWidth: true
                title: I18n.t("voice.settings.basic")
                icon: "record_voice_over"
                VoiceRow {
                    first: true
                    label: I18n.t("voice.settings.enable")
                    ThemedSwitch {
                        objectName: "ttsSwitch"
                        checked: page.settings.isTtsEnabled
                        onToggled: page.settings.isTtsEnabled = checked
                    }
                }
            }

            VoiceSection {
                objectName: "customSection"
                Layout.fillWidth: true
                visible: page.settings.isTtsEnabled
                title: I18n.t("voice.settings.custom")
                icon: "tune"

                VoiceRow {
                    first: true
                    label: I18n.t("voice.settings.language")
                    BusyIndicator {
                        objectName: "languageBusy"
                        visible: st.isLoadingLanguages
                        running: visible
                        implicitWidth: 24
                        implicitHeight: 24
                    }
                    ChoiceBox {
                        objectName: "languageChoice"
                        visible: !st.isLoadingLanguages
                        Layout.preferredWidth: 240
                        model: st.languageLabels
                        currentIndex: st.languageIndex
                        displayText: currentIndex < 0 ? "" : currentText
                        onActivated: (index) => st.chooseLanguage(index)
                    }
                }
                Label {
                    objectName: "noVoiceNotice"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.bottomMargin: 10
                    visible: st.noVoiceText.length > 0
                    text: st.noVoiceText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 13
                    color: Theme.error
                }
                SliderRow {
                    objectName: "speechRate"
                    label: I18n.t("voice.settings.speech_rate")
                    valueText: page.settings.ttsSpeechRate.toFixed(1)
                    slider.from: 0.1
                    slider.to: 1.0
                    slider.stepSize: 0.1
                    slider.value: page.settings.ttsSpeechRate
                    slider.onMoved: st.setSpeechRate(slider.value)
                }
                SliderRow {
                    objectName: "volume"
                    label: I18n.t("voice.settings.volume")
                    valueText: page.settings.ttsVolume.toFixed(1)
                    slider.from: 0.1
                    slider.to: 1.0
                    slider.stepSize: 0.1
                    slider.value: page.settings.ttsVolume
                    slider.onMoved: st.setVolume(slider.value)
                }
                SliderRow {
                    objectName: "alertInterval"
                    label: I18n.t("voice.settings.alert_interval")
                    valueText: page.settings.alertInterval + " " + I18n.t("voice.settings.seconds")
                    slider.from: 10
                    slider.to: 60
                    slider.stepSize: 1
                    slider.value: page.settings.alertInterval
                    slider.onMoved: st.setAlertInterval(slider.value)
                }
            }

            VoiceSection {
                objectName: "alertsSection"
                Layout.fillWidth: true
                visible: page.settings.isTtsEnabled
                title: I18n.t("voice.settings.custom_alerts")
                icon: "notifications_active"

                ThemedTextButton {
                    objectName: "addAlertButton"
                    Layout.fillWidth: true
                    iconName: "add"
                    text: I18n.t("voice.settings.add_custom_alert")
                    onClicked: st.showAddCustomAlertDialog()
                }
                Repeater {
                    objectName: "alertRows"
                    model: st.alerts
                    delegate: CustomAlertRow {
                        required property int index
                        required property var modelData
                        required property string description
                        Layout.fillWidth: true
                        objectName: "alertRow" + index
                        alertName: modelData.name
                        alertDescription: description
                        alertEnabled: modelData.enabled
                        onEditRequested: st.showEditCustomAlertDialog(index)
                        onDeleteRequested: st.showDeleteCustomAlertDialog(index)
                        onEnabledToggled: (on) => st.setCustomAlertEnabled(index, on)
                    }
                }
            }

            VoiceSection {
                objectName: "announceSection"
                Layout.fillWidth: true
                title: I18n.t("voice.settings.announcements")
                icon: "campaign"
                VoiceRow {
                    first: true
                    label: I18n.t("voice.settings.mode_announce")
                    ThemedSwitch {
                        objectName: "modeAnnounceSwitch"
                        checked: page.settings.modeAnnounceEnabled
                        onToggled: page.settings.modeAnnounceEnabled = checked
                    }
                }
                VoiceRow {
                    label: I18n.t("voice.settings.arm_state_announce")
                    ThemedSwitch {
                        objectName: "armAnnounceSwitch"
                        checked: page.settings.armStateAnnounceEnabled
                        onToggled: page.settings.armStateAnnounceEnabled = checked
                    }
                }
            }
        }
    }

    CustomAlertDialog {
        id: alertDialog
        objectName: "customAlertDialog"
        editor: st.editor
        onSaveRequested: st.saveCustomAlert()
        onCancelRequested: st.cancelCustomAlertDialog()
    }

    // The delete question, built for each question asked.
    Loader {
        objectName: "deleteAlertLoader"
        active: st.pendingDeleteIndex >= 0
        sourceComponent: ConfirmDialog {
            objectName: "deleteAlertDialog"
            title: I18n.t("voice.settings.delete_alert")
            message: I18n.t("voice.settings.delete_alert_confirm")
            cancelText: I18n.t("common.cancel")
            confirmText: I18n.t("common.delete")
            confirmTint: Theme.error
            // After the dialog's own handler: the answer unloads it.
            onAnswered: (yes) => Qt.callLater(st.answerDelete, yes)
            Component.onCompleted: open()
        }
    }

    // The alert dialog follows the page's state.
    Connections {
        target: st
        function onAlertDialogOpenChanged() {
            if (st.alertDialogOpen)
                alertDialog.open()
            else
                alertDialog.close()
        }
    }
}
