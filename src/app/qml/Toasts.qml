import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Skyvane.Core

// The toast overlay: toasts stack at the top trailing corner and close by themselves.
Item {
    id: root

    function colorOf(kind) {
        return kind === "success" ? "#43A047" : kind === "error" ? Theme.error
             : kind === "warning" ? "#FB8C00" : Theme.primary
    }

    ListModel { id: model }

    Connections {
        target: UiUtil
        function onToastRequested(kind, title, message, durationMs) {
            model.append({ kind: kind, title: title, message: message, duration: durationMs })
        }
    }

    Column {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 16
        spacing: 8
        Repeater {
            model: model
            delegate: Rectangle {
                id: toast
                required property int index
                required property string kind
                required property string title
                required property string message
                required property int duration
                width: 320
                height: body.implicitHeight + 24
                radius: 8
                color: Theme.surface
                border.color: Theme.alpha(root.colorOf(kind), 30)
                Rectangle { width: 4; height: parent.height; radius: 2; color: root.colorOf(toast.kind) }
                ColumnLayout {
                    id: body
                    anchors.left: parent.left; anchors.right: close.left
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.leftMargin: 16
                    Label { text: toast.title; font.bold: true; color: root.colorOf(toast.kind) }
                    Label { text: toast.message; wrapMode: Text.Wrap; Layout.fillWidth: true; color: Theme.onSurface }
                }
                ToolButton {
                    id: close
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u2715"
                    onClicked: model.remove(toast.index)
                }
                Timer {
                    running: true
                    interval: toast.duration
                    onTriggered: model.remove(toast.index)
                }
            }
        }
    }
}
