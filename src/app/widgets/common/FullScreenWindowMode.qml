import QtQuick
import QtQuick.Window

// Puts the application window into full screen while `active` and returns it to how it was
// (maximised or normal) afterwards.
Item {
    id: mode
    property bool active: false
    property int previousVisibility: Window.Windowed

    onActiveChanged: {
        const w = mode.Window.window
        if (!w)
            return
        if (active) {
            previousVisibility = w.visibility
            w.showFullScreen()
        } else if (w.visibility === Window.FullScreen) {
            if (previousVisibility === Window.Maximized) w.showMaximized()
            else w.showNormal()
        }
    }
}
