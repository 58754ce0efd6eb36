import QtQuick
import Skyvane.Core

// Up to four bars of rising height; the first `bars` are filled.
Row {
    id: signalBars
    property int bars: 0
    property color color: Theme.primary
    spacing: 2
    Repeater {
        model: 4
        Rectangle {
            required property int index
            anchors.bottom: parent.bottom
            width: 4
            height: 5 + index * 4
            radius: 1
            color: index < signalBars.bars ? signalBars.color : Theme.alpha(signalBars.color, 25)
        }
    }
}
