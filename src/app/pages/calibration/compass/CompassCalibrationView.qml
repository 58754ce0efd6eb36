import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The compass page: on the left the detection card, the general settings and one card per
// compass; on the right the onboard calibration. Everything shown comes from the route's
// CompassCalibrationController.
Page {
    id: page
    objectName: "compassCalibrationPage"
    required property CompassCalibrationController controller
    property string routeName
    property var routeArguments

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: I18n.t("page.compass_calibration.title") }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        ScrollView {
            objectName: "leftColumn"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            contentWidth: availableWidth
            clip: true
            ColumnLayout {
                width: parent.width
                spacing: 16
                CompassDetectionCard { Layout.fillWidth: true; controller: page.controller }
                CompassGeneralSettingsCard { Layout.fillWidth: true; controller: page.controller }
                CompassSettingsCard { Layout.fillWidth: true; controller: page.controller; number: 1 }
                CompassSettingsCard {
                    Layout.fillWidth: true
                    visible: page.controller.compass2Visible
                    controller: page.controller
                    number: 2
                }
                CompassSettingsCard {
                    Layout.fillWidth: true
                    visible: page.controller.compass3Visible
                    controller: page.controller
                    number: 3
                }
            }
        }

        ScrollView {
            objectName: "rightColumn"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            contentWidth: availableWidth
            clip: true
            ColumnLayout {
                width: parent.width
                spacing: 16
                CompassCalibrationPanel { Layout.fillWidth: true; controller: page.controller }
            }
        }
    }
}
