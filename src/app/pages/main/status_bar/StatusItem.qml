import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// One element of the status bar: icon and label over the value and its unit (horizontal), or
// icon and label over "value unit" in one cut line (vertical). Sizes follow the integrated
// style: icon 12 / label 10 / value 12 across the top; icon 10 / label 9 / value 10 in a side
// panel unless `fontSize` and `iconSize` are given (value = fontSize + 1).
Item {
    id: root
    property string icon
    property string label
    property string value
    property string unit
    property color iconColor: Theme.primary
    property color valueColor: Theme.onSurface
    property bool isVertical: false
    property int fontSize: 0
    property int iconSize: 0
    property bool tappable: false

    readonly property int iconPx: iconSize > 0 ? iconSize : (isVertical ? 10 : 12)
    readonly property int labelPx: fontSize > 0 ? fontSize : (isVertical ? 9 : 10)
    readonly property int valuePx: fontSize > 0 ? fontSize + 1 : (isVertical ? 10 : 12)
    // The bar is drawn again on every telemetry update; hinted glyphs cost a software renderer
    // less than distance-field text, and read crisper at these small sizes.
    readonly property int textRender: Text.NativeRendering

    signal tapped()
    signal longPressed()

    // Across the top the value line keeps the room of the widest value it has shown, so a value
    // one digit shorter or longer than the last moves only its own text: the element keeps its
    // width and no neighbour in the bar is laid out again. A new unit or size starts afresh.
    property real valueRoom: 0
    readonly property real valueNeed: valueLine.implicitWidth
    onValueNeedChanged: valueRoom = Math.max(valueRoom, valueNeed)
    onUnitChanged: valueRoom = 0
    onValuePxChanged: valueRoom = 0
    onIsVerticalChanged: valueRoom = 0

    implicitWidth: isVertical ? 80 : Math.max(topLine.implicitWidth, valueNeed, valueRoom) + 8
    implicitHeight: 44

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Theme.alpha(Theme.primary, 12)
        visible: area.pressed && root.tappable
    }

    // Horizontal: two centred lines; the value line shrinks to fit and never wraps.
    Column {
        visible: !root.isVertical
        anchors.centerIn: parent
        width: parent.width - 4
        spacing: 2
        Row {
            id: topLine
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 3
            AppIcon { renderType: root.textRender; name: root.icon; size: root.iconPx; color: root.iconColor; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: root.label
                textFormat: Text.PlainText
                renderType: root.textRender
                color: Theme.onSurfaceVariant
                font.pixelSize: root.labelPx
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Row {
            id: valueLine
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 1
            scale: implicitWidth > root.width - 4 && implicitWidth > 0 ? (root.width - 4) / implicitWidth : 1
            Text {
                objectName: "statusValue"
                text: root.value
                textFormat: Text.PlainText
                renderType: root.textRender
                color: root.valueColor
                font.pixelSize: root.valuePx
                font.weight: Font.Medium
                anchors.baseline: parent.children[1].baseline
            }
            Text {
                visible: root.unit.length > 0
                text: root.unit
                textFormat: Text.PlainText
                renderType: root.textRender
                color: Theme.onSurfaceVariant
                font.pixelSize: root.labelPx
            }
        }
    }

    // Vertical: both lines cut with an ellipsis and shrunk to fit the cell.
    Column {
        visible: root.isVertical
        anchors.centerIn: parent
        width: parent.width - 4
        spacing: 2
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, parent.width)
            spacing: 3
            AppIcon { id: vIcon; renderType: root.textRender; name: root.icon; size: root.iconPx; color: root.iconColor; anchors.verticalCenter: parent.verticalCenter }
            Text {
                width: Math.min(implicitWidth, parent.parent.width - vIcon.width - 3)
                text: root.label
                textFormat: Text.PlainText
                renderType: root.textRender
                color: Theme.onSurfaceVariant
                font.pixelSize: root.labelPx
                elide: Text.ElideRight
                maximumLineCount: 1
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Text {
            objectName: "statusValueVertical"
            width: parent.width
            text: root.unit.length > 0 ? root.value + " " + root.unit : root.value
            textFormat: Text.PlainText
            renderType: root.textRender
            color: root.valueColor
            font.pixelSize: root.valuePx
            font.weight: Font.Medium
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 7
        }
    }

    MouseArea {
        id: area
        objectName: "statusItemArea"
        anchors.fill: parent
        pressAndHoldInterval: 600
        onClicked: if (root.tappable) root.tapped()
        onPressAndHold: root.longPressed()
    }
}
