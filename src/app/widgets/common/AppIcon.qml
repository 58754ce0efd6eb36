import QtQuick
import Skyvane

// One Material icon, size x size, by its ligature name.
Item {
    id: root
    property string name
    property int size: 24
    property alias color: glyph.color
    property alias renderType: glyph.renderType

    implicitWidth: size
    implicitHeight: size

    Text {
        id: glyph
        anchors.centerIn: parent
        text: root.name
        font.family: MaterialIcons.family
        font.pixelSize: root.size
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
