import QtQuick
import QtQuick.Controls

// A route-controller view as every such page declares it.
Item {
    objectName: "probeView"
    property string routeName
    property var routeArguments
    required property QtObject controller

    Label {
        objectName: "probeLabel"
        text: controller ? controller.label : ""
    }
}
