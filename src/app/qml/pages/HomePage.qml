import QtQuick
import QtQuick.Controls
import Skyvane.Core

// The flight screen.
PlaceholderPage {
    objectName: "homePage"
}
