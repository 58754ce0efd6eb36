import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// A bottom sheet choosing one value of a list: a title, a divider and one compact row per
// option; the chosen row is semi-bold with a check mark. A tap chooses and closes the sheet.
Popup {
    id: sheet
    property string title
    // [{ value, label }]
    property var options: []
    property var chosen
    signal picked(var value)

    // Opens with the chosen row in sight.
    onOpened: {
        const i = options.findIndex(o => o.value === chosen)
        if (i >= 0)
            list.positionViewAtIndex(i, ListView.Center)
    }

    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? parent.width : implicitWidth
    height: Math.min(implicitHeight, parent ? parent.height / 2 : implicitHeight)
    x: 0
    y: parent ? parent.height - height : 0
    padding: 0
    topPadding: 8
    bottomPadding: 8

    background: Rectangle {
        color: Theme.surface
        radius: 16
        // Square lower corners.
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 16; color: parent.color }
    }

    contentItem: ColumnLayout {
        spacing: 0
        Label {
            objectName: "pickerTitle"
            Layout.fillWidth: true
            Layout.margins: 16
            text: sheet.title
            color: Theme.onSurface
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }
        ListView {
            id: list
            objectName: "pickerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: sheet.options
            delegate: ItemDelegate {
                required property var modelData
                readonly property bool isChosen: modelData.value === sheet.chosen
                objectName: "pickerRow_" + modelData.value
                width: list.width
                height: 44
                leftPadding: 16
                rightPadding: 16
                contentItem: RowLayout {
                    Label {
                        Layout.fillWidth: true
                        text: modelData.label
                        color: Theme.onSurface
                        font.pixelSize: 15
                        font.weight: isChosen ? Font.DemiBold : Font.Normal
                    }
                    AppIcon { visible: isChosen; name: "check"; size: 20; color: Theme.primary }
                }
                onClicked: {
                    sheet.picked(modelData.value)
                    sheet.close()
                }
            }
            ScrollIndicator.vertical: ScrollIndicator { }
        }
    }

    enter: Transition {
        NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 180; easing.type: Easing.OutCubic }
    }
}
