import QtQuick
import Skyvane
import Skyvane.Core

// The RTSP address sheet the main menu's RTSP tile opens: always empty, a URL keyboard; OK hands
// the text to VideoWindows.openRtsp (which ignores an empty one), Cancel or a tap outside nothing.
ValueEditorSheet {
    id: sheet
    objectName: "rtspAddressSheet"
    title: I18n.t("dialog.rtsp.title")
    value: ""
    units: ""
    keyboardType: FloatingTextField.Url
    property string current: ""
    onAboutToShow: current = ""
    onChanged: (text) => current = text
    onConfirm: {
        const text = current
        close()
        VideoWindows.openRtsp(text)
    }
}
