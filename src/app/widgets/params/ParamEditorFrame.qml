import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The common frame of the parameter editors: the parameter's title with the editor's control
// beside it (`trailing`) or below it (`body`), then the parameter's description, its units and
// documented range, and a note while the flight controller has not reported it.
ColumnLayout {
    id: frame
    required property ParamField field
    property string title: field.name
    property Component trailing
    property Component body

    spacing: 4
    enabled: field.present

    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        Label {
            objectName: "paramTitle"
            Layout.fillWidth: true
            text: frame.title
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.onSurface
            elide: Text.ElideRight
        }
        BusyIndicator {
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            running: frame.field.writing
            visible: running
        }
        Loader {
            objectName: "paramTrailing"
            sourceComponent: frame.trailing
            active: frame.trailing !== null
        }
    }
    Loader {
        objectName: "paramBody"
        Layout.fillWidth: true
        sourceComponent: frame.body
        active: frame.body !== null
        visible: active
    }
    Label {
        objectName: "paramDescription"
        Layout.fillWidth: true
        visible: text !== ""
        text: frame.field.description
        font.pixelSize: 12
        color: Theme.onSurfaceVariant
        wrapMode: Text.WordWrap
    }
    Label {
        objectName: "paramNote"
        Layout.fillWidth: true
        visible: text !== ""
        text: [frame.field.units,
               frame.field.hasRange ? I18n.t("param_field.range").replace("@range", frame.field.rangeText) : ""]
              .filter(part => part !== "").join(" · ")
        font.pixelSize: 11
        color: Theme.hint
        wrapMode: Text.WordWrap
    }
    Label {
        objectName: "paramAbsent"
        Layout.fillWidth: true
        visible: !frame.field.present
        text: I18n.t("param_field.not_in_list")
        font.pixelSize: 11
        color: Theme.warning
        wrapMode: Text.WordWrap
    }
}
