import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// The OpenIPC video view: a black area the native view draws into. This platform has no native
// view, so it shows a fixed notice instead.
Rectangle {
    id: root
    objectName: "openipcView"
    property OpenipcViewState viewState
    color: Theme.videoBackground

    Label {
        objectName: "openipcNotice"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 16)
        visible: !root.viewState || !root.viewState.hasNativeView
        text: I18n.t("openipc.view.unsupported")
        color: Theme.onVideo
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
    }
}
