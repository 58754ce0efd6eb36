import QtQuick

// A page without a controller.
Item {
    objectName: "startPage"
    property string routeName
    property var routeArguments
}
