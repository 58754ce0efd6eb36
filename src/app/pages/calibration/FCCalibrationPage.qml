import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The calibration hub: the five calibrations of the flight controller as cards, each opening
// its own page.
Page {
    id: page
    objectName: "fcCalibrationPage"
    property string routeName
    property var routeArguments

    background: Rectangle { color: Theme.background }
    header: PageTitleBar { title: I18n.t("page.fc_calibration.title") }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 12

            Label {
                Layout.fillWidth: true
                Layout.topMargin: 16
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                text: I18n.t("page.fc_calibration.description")
                color: Theme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }

            Repeater {
                model: [
                    { id: "accelerometer", icon: "speed", title: "page.fc_calibration.accelerometer",
                      desc: "page.fc_calibration.accelerometer_desc", route: "/fc_calibration/accelerometer" },
                    { id: "level", icon: "architecture", title: "page.fc_calibration.level",
                      desc: "page.fc_calibration.level_desc", route: "/fc_calibration/level" },
                    { id: "compass", icon: "explore", title: "page.fc_calibration.compass",
                      desc: "page.fc_calibration.compass_desc", route: "/fc_calibration/compass" },
                    { id: "rc", icon: "sports_esports", title: "page.fc_calibration.rc",
                      desc: "page.fc_calibration.rc_desc", route: "/fc_calibration/rc" },
                    { id: "airspeed", icon: "air", title: "page.fc_calibration.airspeed",
                      desc: "page.fc_calibration.airspeed_desc", route: "/fc_calibration/airspeed" }
                ]
                delegate: CalibrationCard {
                    required property var modelData
                    objectName: "calibrationCard_" + modelData.id
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    iconName: modelData.icon
                    // Keys are listed in the model above as whole literals.
                    title: I18n.t(modelData.title)
                    description: I18n.t(modelData.desc)
                    onClicked: Router.toNamed(modelData.route)
                }
            }
            Item { Layout.preferredHeight: 16 }
        }
    }
}
