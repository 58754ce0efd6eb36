import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// Over the picture: the spinner while loading, and the error line with its retry button.
Item {
    id: layers
    required property RtspFloatingController controller

    BusyIndicator {
        objectName: "rtspSpinner"
        anchors.centerIn: parent
        width: 32
        height: 32
        running: layers.controller.isLoading
        visible: running
        palette.dark: Theme.onVideo
    }

    ColumnLayout {
        objectName: "rtspError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 16, 400)
        visible: layers.controller.errorMessage.length > 0
        spacing: 8
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "error_outline"
            size: 24
            color: Theme.error
        }
        Label {
            objectName: "rtspErrorText"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: layers.controller.errorMessage
            color: Theme.onVideo
            font.pixelSize: 12
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Button {
            objectName: "rtspRetry"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: Math.max(60, contentItem.implicitWidth + 16)
            implicitHeight: 24
            text: I18n.t("common.retry")
            font.pixelSize: 12
            onClicked: layers.controller.startVideo()
        }
    }
}
