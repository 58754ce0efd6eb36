import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The settings of the edited item's kind: one card per row of the kind's panel (a slider with
// its value box and step buttons, or a list of choices); the RTL kind has only its note.
ScrollView {
    id: root
    required property BaseWaypointEditController controller
    contentWidth: availableWidth

    ColumnLayout {
        width: root.availableWidth
        spacing: 12

        EditorCard {
            objectName: "rtlInfo"
            visible: root.controller !== null && root.controller.command === 20
            Layout.fillWidth: true
            title: I18n.t("mission.waypoint.rtl.info")
            Label {
                Layout.fillWidth: true
                text: I18n.t("mission.waypoint.rtl.description")
                wrapMode: Text.Wrap
                color: Theme.onSurface
            }
        }

        Repeater {
            model: root.controller ? root.controller.settingsRows : []
            Loader {
                id: rowLoader
                required property var modelData
                required property int index
                Layout.fillWidth: true
                visible: root.controller !== null && (root.controller.revision, root.controller.rowVisible(index))
                sourceComponent: modelData.isChoice ? choiceRow : sliderRow
                Component {
                    id: sliderRow
                    SettingsSliderRow { controller: root.controller; row: rowLoader.modelData; rowIndex: rowLoader.index }
                }
                Component {
                    id: choiceRow
                    SettingsChoiceRow { controller: root.controller; row: rowLoader.modelData; rowIndex: rowLoader.index }
                }
            }
        }
    }
}
