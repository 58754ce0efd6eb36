import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// The more-data dialog: the live record in eight cards in a scroll view. It opens as soon as it
// is created and closes by a tap outside. While open its controller follows the record and the
// flight totals of the flight screen; closed, it lets go of them.
OptionsDialog {
    id: dialog
    objectName: "moreDataDialog"

    required property MainController controller
    readonly property real windowWidth: parent ? parent.width : 0
    readonly property real windowHeight: parent ? parent.height : 0
    readonly property MoreDataController more: MoreDataController {
        telemetry: dialog.visible ? dialog.controller.telemetry : null
        totals: dialog.visible ? dialog.controller.flightTotals : null
    }

    width: more.dialogWidth(windowWidth)
    title: I18n.t("button.more_data")
    Component.onCompleted: open()

    Item {
        objectName: "moreDataBox"
        width: parent.width
        height: dialog.windowHeight * 0.7

        Flickable {
            id: view
            objectName: "moreDataView"
            anchors.fill: parent
            contentWidth: width
            contentHeight: cards.implicitHeight
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            ScrollIndicator.vertical: ScrollIndicator {}

            Column {
                id: cards
                width: view.width
                spacing: 12
                Repeater {
                    model: dialog.more.sections
                    MoreDataCard {
                        required property var modelData
                        objectName: "moreDataCard_" + modelData.sectionId
                        width: cards.width
                        section: modelData
                        onCopyRequested: text => dialog.more.copy(text)
                    }
                }
            }
        }
    }

    // The copy notice at the bottom of the window.
    BottomNotice {
        objectName: "copyNotice"
        shown: dialog.more.copyNoticeVisible
        title: I18n.t("flight.copy_coords")
        message: I18n.t("flight.coords_copied")
    }
}
