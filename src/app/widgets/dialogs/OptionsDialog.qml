import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Skyvane.Core

// The frame of the flight screen's small modal dialogs: a `width` wide box, at most 80 % of the
// window height tall, with the title in the primary colour fixed on top and the children
// stacked below in a bouncing scroll view. It never closes itself: tile actions or an outside
// tap do.
Popup {
    id: dialog

    property string title
    default property alias content: column.data
    readonly property alias contentColumn: column
    readonly property alias scroller: scroller
    readonly property real maxHeight: (parent ? parent.height : 0) * 0.8

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Takes the keyboard focus while open, so Esc closes it (a popup without focus never sees
    // the key, and the next tap only closed it).
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: 300
    height: Math.min(implicitHeight, maxHeight)
    padding: 20

    background: Rectangle {
        radius: 16
        color: Theme.surface
    }

    contentItem: ColumnLayout {
        spacing: 20

        Label {
            objectName: "optionsTitle"
            Layout.fillWidth: true
            text: dialog.title
            color: Theme.primary
            font.pixelSize: 16
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }

        Flickable {
            id: scroller
            objectName: "optionsScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: column.implicitHeight
            contentWidth: width
            contentHeight: column.implicitHeight
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollIndicator.vertical: ScrollIndicator {}

            Column {
                id: column
                width: scroller.width
            }
        }
    }
}
