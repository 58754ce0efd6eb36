import QtQuick
import Skyvane
import Skyvane.Core

// The status bar and the map stack. The arrangement follows AppState and changes at once; the
// map stack keeps living through a change, only its place moves.
Item {
    id: root
    required property MainController controller
    readonly property bool vertical: AppState.isVerticalStatusBar
    readonly property bool barOnLeft: AppState.isStatusBarOnLeft

    StatusBarSlot {
        id: bar
        objectName: "statusBarSlot"
        vertical: root.vertical
        connectionState: root.controller.connectionState
        telemetry: root.controller.telemetry
        controller: root.controller
        z: 1
        x: !root.vertical || root.barOnLeft ? 0 : root.width - width
        y: 0
        width: root.vertical ? Math.round(root.width * 0.35) : root.width
        height: root.vertical ? root.height : 48
        onMenuRequested: mainMenu.show()
    }

    MainMenuDialog { id: mainMenu }
    RtspAddressSheet { id: rtspSheet }
    Connections {
        target: mainMenu.menu
        function onRtspAddressRequested() { rtspSheet.open() }
    }

    MapStack {
        id: stack
        objectName: "mapStack"
        controller: root.controller
        openIpcWindow: Component { OpenipcFloatingWindow { controller: root.controller.openIpcWindow } }
        x: root.vertical && root.barOnLeft ? bar.width : 0
        y: root.vertical ? 0 : bar.height
        width: root.vertical ? root.width - bar.width : root.width
        height: root.vertical ? root.height : root.height - bar.height
    }
}
