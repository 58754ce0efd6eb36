import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The six-position accelerometer calibration: guide, the vehicle-led positions, success.
Page {
    id: page
    objectName: "accelerometerCalibrationView"
    required property AccelerometerCalibrationController controller
    property string routeName
    property var routeArguments

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: I18n.t("page.accelerometer_calibration.title") }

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

                CalibrationGuide {
                    objectName: "guideView"
                    Layout.fillWidth: true
                    visible: !page.controller.isCompleted && !page.controller.isCalibrating
                    headingIcon: "sensors"
                    heading: I18n.t("page.accelerometer_calibration.guide.title")
                    description: I18n.t("page.accelerometer_calibration.guide.description")
                    note: I18n.t("page.accelerometer_calibration.guide.note")
                    startText: I18n.t("page.accelerometer_calibration.start")
                    picture: StepPicture {
                        source: page.controller.firstStep.image
                        fallbackIcon: page.controller.firstStep.icon
                    }
                    onStart: page.controller.startCalibration()
                }

                AccelerometerRunCard {
                    objectName: "calibrationView"
                    Layout.fillWidth: true
                    visible: !page.controller.isCompleted && page.controller.isCalibrating
                    controller: page.controller
                }

                SuccessBadge {
                    id: success
                    objectName: "successView"
                    Layout.fillWidth: true
                    Layout.topMargin: 32
                    visible: page.controller.isCompleted
                    message: I18n.t("page.accelerometer_calibration.status.completed")
                    buttonText: I18n.t("ok")
                    buttonIcon: "arrow_back"
                    onDone: Router.back()
                }
            }
        }
    }
}
