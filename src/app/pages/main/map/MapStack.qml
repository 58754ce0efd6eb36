import QtQuick
import Skyvane
import Skyvane.Core

// The map and what floats over it, bottom to top: the map, the attitude ball, the map controls,
// the OpenIPC window and the parameter-loading banner. The attitude ball, the OpenIPC window
// and the two dialogs opened from the controls are places that later screens fill.
Item {
    id: root
    required property MainController controller
    clip: true

    // Components of the later screens; nothing is shown while one is unset.
    property Component attitudeBall: Component { AttitudeBall { controller: root.controller } }
    property Component openIpcWindow: null
    property Component statusMessagesDialog: Component {
        Item { StatusMessagesDialog { controller: root.controller; Component.onCompleted: open() } }
    }
    property Component moreDataDialog: Component { MoreDataDialog { controller: root.controller } }

    MapArea {
        id: mapArea
        objectName: "mapArea"
        anchors.fill: parent
        controller: root.controller
    }

    Loader {
        objectName: "attitudeBallSlot"
        anchors.fill: parent
        sourceComponent: root.attitudeBall
        active: root.attitudeBall !== null
    }

    MapControlButtons {
        id: controls
        objectName: "mapControls"
        controller: root.controller
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 16
        anchors.bottomMargin: 16
        onStatusMessagesRequested: root.openDialog(root.statusMessagesDialog)
        onMoreDataRequested: root.openDialog(root.moreDataDialog)
    }

    Loader {
        objectName: "openIpcSlot"
        anchors.fill: parent
        active: root.controller.showOpenIpcWindow && root.openIpcWindow !== null
        sourceComponent: root.openIpcWindow
    }

    ParameterLoadingProgress {
        objectName: "paramBanner"
        controller: root.controller
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
    }

    Loader { id: dialogLoader; objectName: "dialogSlot"; anchors.fill: parent }

    function openDialog(component) {
        if (component === null) {
            UiUtil.show("info", I18n.t("unsupported_operation"))
            return
        }
        // A dialog opens as it is made: the one shown last goes first, also when it is the same.
        dialogLoader.sourceComponent = null
        dialogLoader.sourceComponent = component
    }
}
