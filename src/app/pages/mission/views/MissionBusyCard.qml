import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// The card shown while a mission transfer runs; a tap outside does not close it.
Popup {
    id: root
    objectName: "busyCard"
    property string text
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    visible: text.length > 0
    padding: 24
    background: Rectangle { radius: 12; color: Theme.surface }
    contentItem: RowLayout {
        spacing: 16
        BusyIndicator { running: root.visible; implicitWidth: 36; implicitHeight: 36 }
        Label { objectName: "busyText"; text: root.text; color: Theme.onSurface }
    }
}
