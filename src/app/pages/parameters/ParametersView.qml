import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// The vehicle's parameters as they arrive: a search over names and descriptions, one card per
// parameter, a tap opens the parameter's editor; the title bar saves and applies parameter sets.
Page {
    id: page
    objectName: "parametersView"
    required property ParametersController controller
    property string routeName
    property var routeArguments

    background: Rectangle { color: Theme.background }
    header: PageTitleBar {
        title: I18n.t("parameters.title")
        actions: [
            PanelIconButton {
                objectName: "loadSetsButton"
                iconName: "restore"
                tooltip: I18n.t("parameters.load_tooltip")
                onClicked: page.controller.requestSavedSets()
            },
            PanelIconButton {
                objectName: "saveSetButton"
                iconName: "bookmark_add"
                tooltip: I18n.t("parameters.save_tooltip")
                onClicked: saveDialog.openFresh()
            },
            PanelIconButton {
                objectName: "refreshButton"
                iconName: "refresh"
                tooltip: I18n.t("parameters.refresh")
                onClicked: page.controller.requestParameters()
            }
        ]
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TextField {
            id: searchField
            objectName: "searchField"
            Layout.fillWidth: true
            Layout.margins: 12
            placeholderText: I18n.t("parameters.search")
            text: page.controller.searchQuery
            selectByMouse: true
            leftPadding: 40
            onTextEdited: page.controller.searchQuery = text
            background: Rectangle {
                radius: 8
                color: Theme.surface
                border.color: searchField.activeFocus ? Theme.editFill : Theme.inputBorder
            }
            AppIcon {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: Theme.onSurfaceVariant
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "loadingView"
                anchors.centerIn: parent
                visible: page.controller.listState === "loading"
                spacing: 16
                BusyIndicator {
                    Layout.alignment: Qt.AlignHCenter
                    running: parent.visible
                    palette.dark: Theme.editFill
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: I18n.t("loading.parameters")
                    color: Theme.onSurfaceVariant
                }
            }

            ColumnLayout {
                objectName: "errorView"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 480)
                visible: page.controller.listState === "error"
                spacing: 12
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "error_outline"; size: 48; color: Theme.error }
                Label {
                    objectName: "errorText"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: page.controller.errorMessage
                    color: Theme.error
                }
            }

            ColumnLayout {
                objectName: "emptyView"
                anchors.centerIn: parent
                visible: page.controller.listState === "empty" || page.controller.listState === "noResults"
                spacing: 12
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: page.controller.listState === "noResults" ? "search_off" : "list"
                    size: 48
                    color: Theme.onSurfaceVariant
                }
                Label {
                    objectName: "emptyText"
                    Layout.alignment: Qt.AlignHCenter
                    text: page.controller.listState === "noResults" ? I18n.t("parameters.no_results")
                                                                     : I18n.t("parameters.empty.title")
                    color: Theme.onSurfaceVariant
                }
            }

            ListView {
                id: list
                objectName: "parameterList"
                anchors.fill: parent
                visible: page.controller.listState === "list"
                model: page.controller.parameters
                clip: true
                reuseItems: true
                ScrollBar.vertical: ScrollBar {}
                delegate: ParameterCard {
                    width: list.width
                    onTapped: (name, kind) => editors.open(name, kind)
                }
            }
        }
    }

    ParameterEditors {
        id: editors
        controller: page.controller
    }

    SaveParameterSetDialog {
        id: saveDialog
        controller: page.controller
    }

    LoadParameterSetDialog {
        id: loadDialog
        controller: page.controller
    }

    // Writing a saved set: nothing else on the page until it is done.
    Popup {
        objectName: "applyProgress"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: page.controller.isApplying
        padding: 24
        background: Rectangle { radius: 16; color: Theme.surface }
        contentItem: RowLayout {
            spacing: 16
            BusyIndicator { running: true; palette.dark: Theme.editFill }
            Label { text: I18n.t("parameters.loading_progress"); color: Theme.onSurface }
        }
    }
}
