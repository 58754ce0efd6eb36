import QtQuick
import Skyvane
import Skyvane.Core

// Shows the update service's two dialogs over whatever page is open (the flight screen stays at
// the bottom of the stack for the whole run).
Item {
    id: host
    property VersionService service: null

    Loader {
        active: host.service !== null
        sourceComponent: Item {
            property alias updateDialog: update
            property alias noUpdateDialog: noUpdate
            UpdateDialog { id: update; service: host.service }
            NoUpdateDialog { id: noUpdate; service: host.service }
        }
    }
}
