import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The board-level calibration: guide, waiting for the vehicle's confirmation, then success or
// the plain statement that no confirmation came.
Page {
    id: page
    objectName: "levelCalibrationView"
    required property LevelCalibrationController controller
    property string routeName
    property var routeArguments
    readonly property bool unconfirmed: controller.unconfirmed

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: I18n.t("page.level_calibration.title") }

    Connections {
        target: page.controller
        function onSucceeded() { success.play() }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        Item {
            width: parent.width
            implicitHeight: body.implicitHeight + 32

            ColumnLayout {
                id: body
                anchors.horizontalCenter: parent.horizontalCenter
                y: 16
                width: Math.min(parent.width - 32, 640)
                spacing: 16

                NoteBox {
                    objectName: "unconfirmedNote"
                    Layout.fillWidth: true
                    visible: page.unconfirmed && !page.controller.isCalibrating
                    icon: "error_outline"
                    text: page.controller.rejected
                          ? I18n.t("page.level_calibration.status.rejected")
                          : I18n.t("page.level_calibration.status.no_confirmation")
                }

                CalibrationGuide {
                    objectName: "guideView"
                    Layout.fillWidth: true
                    visible: !page.controller.isCompleted && !page.controller.isCalibrating
                    headingIcon: "architecture"
                    heading: I18n.t("page.level_calibration.guide.title")
                    description: I18n.t("page.level_calibration.guide.description")
                    note: I18n.t("page.level_calibration.guide.note")
                    startText: page.unconfirmed ? I18n.t("page.level_calibration.retry")
                                                : I18n.t("page.level_calibration.start")
                    picture: Rectangle {
                        width: 160
                        height: 160
                        radius: 80
                        color: Theme.alpha(Theme.primary, 10)
                        AppIcon { anchors.centerIn: parent; name: "architecture"; size: 80; color: Theme.primary }
                    }
                    onStart: page.controller.startCalibration()
                }

                ColumnLayout {
                    objectName: "waitingView"
                    Layout.fillWidth: true
                    Layout.topMargin: 48
                    visible: !page.controller.isCompleted && page.controller.isCalibrating
                    spacing: 20
                    BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: parent.visible }
                    Label {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: I18n.t("page.level_calibration.status.calibrating")
                        color: Theme.onSurface
                        font.pixelSize: 16
                    }
                }

                SuccessBadge {
                    id: success
                    objectName: "successView"
                    Layout.fillWidth: true
                    Layout.topMargin: 32
                    visible: page.controller.isCompleted
                    message: I18n.t("page.level_calibration.status.completed")
                    buttonText: I18n.t("ok")
                    onDone: Router.back()
                }
            }
        }
    }
}
