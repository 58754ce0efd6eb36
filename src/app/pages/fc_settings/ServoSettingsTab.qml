import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// The servo outputs tab: one card per output, 16 or 32 as the flight controller has them.
Item {
    id: root
    required property var controller

    ListView {
        id: list
        objectName: "servoList"
        anchors.fill: parent
        anchors.margins: 16
        clip: true
        spacing: 12
        model: root.controller.outputs
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        delegate: ServoCard {
            required property var modelData
            width: list.width - 12
            output: modelData
        }
    }
}
