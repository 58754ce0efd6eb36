import QtQuick
import Skyvane
import Skyvane.Core

// A calibration picture in a circle; the step's icon stands in when the picture cannot be loaded.
Rectangle {
    id: pic
    property string source
    property string fallbackIcon
    property bool highlighted: false

    implicitWidth: 160
    implicitHeight: 160
    radius: width / 2
    color: highlighted ? Theme.alpha(Theme.primary, 20) : Theme.alpha(Theme.primary, 5)
    border.width: highlighted ? 3 : 1
    border.color: highlighted ? Theme.primary : Theme.alpha(Theme.primary, 30)

    Image {
        id: image
        objectName: "stepImage"
        anchors.centerIn: parent
        width: parent.width * 0.72
        height: width
        sourceSize.width: 256
        sourceSize.height: 256
        source: pic.source
        fillMode: Image.PreserveAspectFit
        visible: status === Image.Ready
    }
    AppIcon {
        anchors.centerIn: parent
        visible: image.status !== Image.Ready
        name: pic.fallbackIcon
        size: parent.width * 0.4
        color: Theme.primary
    }
}
