import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The title row of the parameter dialogs: the parameter's name, a pencil for typing the value
// directly, and a close button.
RowLayout {
    id: row
    property string title
    signal directInput()
    signal close()

    spacing: 4
    Label {
        objectName: "dialogTitle"
        Layout.fillWidth: true
        Layout.leftMargin: 8
        text: row.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.pixelSize: 18
        font.weight: Font.Medium
        color: Theme.onSurface
    }
    PanelIconButton {
        objectName: "directInputButton"
        iconName: "edit"
        tooltip: I18n.t("parameter.dialog.direct_input")
        onClicked: row.directInput()
    }
    PanelIconButton {
        objectName: "closeButton"
        iconName: "close"
        ink: Theme.onSurfaceVariant
        onClicked: row.close()
    }
}
