import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// The theme's text button: a label in `tint` (primary unless set), after an icon when `iconName`
// is set; no fill until pressed or hovered.
Button {
    id: control
    property string iconName: ""
    property color tint: Theme.primary
    readonly property color shownTint: control.enabled ? control.tint : Theme.grey

    leftPadding: 24
    rightPadding: 24
    topPadding: 14
    bottomPadding: 14
    font.pixelSize: 14
    font.weight: Font.Medium

    contentItem: Item {
        // From implicit sizes only, so a button of its own size has no loop through the label.
        implicitWidth: (glyph.visible ? glyph.width + content.spacing : 0) + label.implicitWidth
        implicitHeight: Math.max(glyph.visible ? glyph.height : 0, label.implicitHeight)
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            AppIcon {
                id: glyph
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconName.length > 0
                name: control.iconName
                size: 18
                color: control.shownTint
            }
            Label {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth,
                                content.parent.width - (glyph.visible ? glyph.width + content.spacing : 0))
                text: control.text
                font: control.font
                color: control.shownTint
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }
    }

    background: Rectangle {
        radius: 8
        color: control.down ? Theme.alpha(control.tint, 20)
             : control.hovered ? Theme.alpha(control.tint, 10) : "transparent"
    }
}
