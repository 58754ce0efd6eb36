import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// A centred section title of the playback data panel.
Label {
    Layout.fillWidth: true
    horizontalAlignment: Text.AlignHCenter
    font.pixelSize: 13
    font.weight: Font.DemiBold
    color: Theme.primary
}
