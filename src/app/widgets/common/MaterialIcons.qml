pragma Singleton
import QtQuick

// The Material icon font shipped with the library. Icons are drawn by their ligature names
// ("edit", "check_circle", "warning"), so any icon of the font can be named.
QtObject {
    readonly property FontLoader loader: FontLoader { source: "qrc:/assets/fonts/MaterialIcons-Regular.ttf" }
    readonly property string family: loader.name
    readonly property bool ready: loader.status === FontLoader.Ready
}
