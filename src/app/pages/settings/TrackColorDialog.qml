import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// The track colour palette: the 18 colours as round swatches, the current one ticked. A swatch
// stores its colour and closes the dialog; cancel, Esc or a tap beside it close it unchanged.
Popup {
    id: dialog
    objectName: "trackColorDialog"

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: 300
    padding: 20

    background: Rectangle { radius: 16; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 16

        Label {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: I18n.t("interface.color_picker.title")
            color: Theme.primary
            font.pixelSize: 16
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }

        Flickable {
            id: scroller
            Layout.fillWidth: true
            // At most 40 % of the window's height, never less than two lines of swatches.
            Layout.preferredHeight: Math.min(swatches.implicitHeight,
                                             Math.max(100, (dialog.parent ? dialog.parent.height : 0) * 0.4))
            contentWidth: width
            contentHeight: swatches.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}

            Grid {
                id: swatches
                // As many whole swatches per line as fit, the block centred.
                columns: Math.max(1, Math.floor((dialog.availableWidth + spacing) / (44 + spacing)))
                x: (scroller.width - width) / 2
                spacing: 12

                Repeater {
                    model: TrackLinePalette.colors
                    delegate: AbstractButton {
                        id: swatch
                        required property color modelData
                        required property int index
                        readonly property bool current: Qt.colorEqual(modelData, AppState.trackLineColor)
                        objectName: "swatch" + index
                        width: 44
                        height: 44
                        onClicked: {
                            AppState.trackLineColor = swatch.modelData
                            dialog.close()
                        }
                        contentItem: Item {}
                        background: Rectangle {
                            radius: 22
                            color: swatch.modelData
                            border.width: swatch.current ? 3 : 0
                            border.color: Theme.onSurface
                            AppIcon {
                                objectName: "tick"
                                anchors.centerIn: parent
                                visible: swatch.current
                                name: "check"
                                size: 22
                                color: Theme.onPrimary
                            }
                        }
                    }
                }
            }
        }

        ThemedTextButton {
            objectName: "colorCancel"
            Layout.alignment: Qt.AlignRight
            text: I18n.t("interface.color_picker.cancel")
            onClicked: dialog.close()
        }
    }
}
