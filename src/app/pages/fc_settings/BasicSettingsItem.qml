import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One item of the basic tab: title, description, then its editor. A typed number is handed to
// the tab on Enter; a refused one stays as typed, leaving the entry without Enter shows the
// vehicle's value again.
ItemDelegate {
    id: item
    required property var controller
    property string itemId
    property string title
    property string description
    property string unit
    property bool last: false
    readonly property var field: controller.fields.field(itemId)
    readonly property bool isChoice: itemId === "AHRS_ORIENTATION"

    objectName: "basicItem_" + itemId
    padding: 0
    topPadding: 10
    bottomPadding: 10
    background: Rectangle {
        color: item.down ? Theme.alpha(Theme.primary, 5) : "transparent"
        Rectangle {
            visible: !item.last
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.divider
        }
    }
    contentItem: ColumnLayout {
        spacing: 6
        Label {
            Layout.fillWidth: true
            text: item.title
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.onSurface
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            text: item.description
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        BusyIndicator {
            objectName: "basicItemLoading"
            visible: !item.controller.loaded
            running: visible
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            palette.dark: Theme.settingsAccent
        }
        ChoiceBox {
            objectName: "basicOrientation"
            visible: item.controller.loaded && item.isChoice
            Layout.fillWidth: true
            model: item.isChoice ? item.controller.orientations : []
            textRole: "text"
            currentIndex: item.isChoice ? item.controller.orientationIndex(item.field.value) : -1
            displayText: currentIndex < 0 ? "" : currentText
            onActivated: index => item.controller.chooseOrientation(index)
        }
        TextField {
            id: entry
            objectName: "basicNumber"
            // A refused entry keeps its text when the entry then loses focus.
            property bool keepTyped: false
            visible: item.controller.loaded && !item.isChoice
            Layout.fillWidth: true
            Layout.maximumWidth: 360
            text: item.isChoice ? "" : item.field.text
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            selectByMouse: true
            rightPadding: suffix.implicitWidth + 20
            background: Rectangle {
                implicitHeight: 40
                radius: Theme.buttonRadius
                color: Theme.inputFill
                border.width: entry.activeFocus ? 1.5 : 1
                border.color: entry.activeFocus ? Theme.settingsAccent : Theme.inputBorder
            }
            Label {
                id: suffix
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: item.unit
                font.pixelSize: 12
                color: Theme.hint
            }
            onTextEdited: {
                keepTyped = false
                item.field.editing = true
                item.field.text = text
            }
            onAccepted: {
                keepTyped = !item.controller.submitText(item.itemId, text)
                focus = false
            }
            onActiveFocusChanged: {
                if (!activeFocus && !keepTyped && !item.field.writing)
                    item.field.editing = false
            }
        }
    }
}
