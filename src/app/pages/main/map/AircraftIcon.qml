import QtQuick
import Skyvane
import Skyvane.Core

// The aircraft marker's picture: the chosen style's image at 32 x 32 in a 40 x 40 circle without
// fill, nose up (the marker turns it by the heading).
Item {
    id: root
    property string imageSource

    Image {
        id: image
        anchors.centerIn: parent
        width: 32
        height: 32
        sourceSize: Qt.size(64, 64)
        source: root.imageSource
        smooth: true
    }
    // Until an image is there: the aircraft glyph.
    AppIcon {
        anchors.centerIn: parent
        visible: image.status !== Image.Ready
        name: "flight"
        size: 32
        color: Theme.tertiary
    }
}
