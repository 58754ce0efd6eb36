import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The flight-controller settings page: the navigation column of the eight tabs and the exit at
// the left, the shown tab at the right. Every tab's controller lives as long as the page; a tab's
// view is made the first time it is shown and kept, and a change of tab cross-fades in 300 ms.
Page {
    id: page
    objectName: "fcSettingsView"
    required property FcSettingsController controller
    property string routeName
    property var routeArguments

    // Index order is the navigation column's (FcSettingsController.Tab). Keys are whole literals.
    readonly property var tabs: [
        { id: "basic", view: "BasicSettingsTab.qml", icon: "settings",
          title: I18n.t("fc.settings.basic.title"), desc: I18n.t("fc.settings.basic.desc") },
        { id: "serial", view: "SerialSettingsTab.qml", icon: "input",
          title: I18n.t("fc.settings.serial.title"), desc: I18n.t("fc.settings.serial.desc") },
        { id: "servo", view: "ServoSettingsTab.qml", icon: "tune",
          title: I18n.t("fc.settings.servo.title"), desc: I18n.t("fc.settings.servo.desc") },
        { id: "mode", view: "ModeSettingsTab.qml", icon: "flight",
          title: I18n.t("fc.settings.mode.title"), desc: I18n.t("fc.settings.mode.desc") },
        { id: "failsafe", view: "FailsafeSettingsTab.qml", icon: "warning_amber",
          title: I18n.t("fc.settings.failsafe.title"), desc: I18n.t("fc.settings.failsafe.desc") },
        { id: "throw", view: "ThrowSettingsTab.qml", icon: "next_plan",
          title: I18n.t("fc.settings.throw.title"), desc: I18n.t("fc.settings.throw.desc") },
        { id: "battery", view: "BatteryMonitoringTab.qml", icon: "battery_charging_full",
          title: I18n.t("battery.monitoring.title"), desc: I18n.t("battery.monitoring.desc") },
        { id: "osd", view: "OsdSettingsTab.qml", icon: "settings_brightness",
          title: I18n.t("fc.settings.osd.title"), desc: I18n.t("fc.settings.osd.desc") }
    ]

    background: Rectangle { color: Theme.background }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The navigation column.
        Rectangle {
            objectName: "fcSettingsNavigation"
            Layout.preferredWidth: 220
            Layout.fillHeight: true
            color: Theme.surface

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                RowLayout {
                    Layout.fillWidth: true
                    Layout.margins: 16
                    spacing: 10
                    AppIcon { name: "settings"; size: 22; color: Theme.settingsAccent }
                    Label {
                        Layout.fillWidth: true
                        text: I18n.t("fc.settings.title")
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                        elide: Text.ElideRight
                    }
                }
                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }

                ListView {
                    objectName: "fcSettingsTabList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.topMargin: 8
                    clip: true
                    spacing: 2
                    boundsBehavior: Flickable.StopAtBounds
                    model: page.tabs
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    delegate: FcSettingsTabItem {
                        required property var modelData
                        required property int index
                        objectName: "fcSettingsTab_" + modelData.id
                        width: ListView.view.width
                        iconName: modelData.icon
                        title: modelData.title
                        description: modelData.desc
                        selected: page.controller.selectedTab === index
                        onClicked: page.controller.selectedTab = index
                    }
                }

                Rectangle { Layout.fillWidth: true; Layout.preferredHeight: 1; color: Theme.divider }

                ItemDelegate {
                    objectName: "fcSettingsExit"
                    Layout.fillWidth: true
                    Layout.margins: 8
                    padding: 12
                    background: Rectangle {
                        radius: Theme.buttonRadius
                        color: parent.down ? Theme.alpha(Theme.error, 10) : "transparent"
                    }
                    contentItem: RowLayout {
                        spacing: 12
                        AppIcon { name: "logout"; size: 20; color: Theme.onSurfaceVariant }
                        Label {
                            Layout.fillWidth: true
                            text: I18n.t("fc.settings.exit")
                            font.pixelSize: 13
                            color: Theme.onSurface
                            elide: Text.ElideRight
                        }
                    }
                    onClicked: Router.back()
                }
            }
        }
        Rectangle { Layout.preferredWidth: 1; Layout.fillHeight: true; color: Theme.divider }

        // The content area.
        Item {
            objectName: "fcSettingsContent"
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                objectName: "fcSettingsLoading"
                anchors.centerIn: parent
                visible: page.controller.isLoading
                running: visible
                palette.dark: Theme.settingsAccent
            }

            Repeater {
                model: page.tabs
                delegate: Loader {
                    id: tabLoader
                    required property var modelData
                    required property int index
                    readonly property bool shown: page.controller.selectedTab === index && !page.controller.isLoading
                    readonly property var tabController: page.controller.tab(index)
                    // Made at the first showing, then kept (its state survives a change of tab).
                    property bool made: false

                    objectName: "fcSettingsTabView_" + modelData.id
                    anchors.fill: parent
                    opacity: shown ? 1 : 0
                    visible: opacity > 0
                    enabled: shown
                    Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

                    function make() {
                        if (made || !shown)
                            return
                        made = true
                        if (tabController)
                            setSource(Qt.resolvedUrl(modelData.view), { controller: tabController })
                        else
                            sourceComponent = placeholder
                    }
                    onShownChanged: make()
                    Component.onCompleted: make()
                }
            }

            Component {
                id: placeholder
                FcTabPlaceholder {}
            }
        }
    }
}
