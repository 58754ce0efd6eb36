import QtQuick
import Skyvane
import Skyvane.Core

// A note of the calibration pages: a warning (orange) or information (primary).
NoticeBox {
    property bool warning: true
    icon: warning ? "warning_amber" : "info"
    tint: warning ? Theme.warning : Theme.primary
    textColor: Theme.onSurface
}
