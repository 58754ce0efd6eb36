import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The OSD tab: type, units, option bits and warning thresholds of the on-screen display, and the
// way into the layout editor. Every value comes from the controller's copy of the vehicle's list;
// a change is written by the controller and shows once the vehicle reports it back.
Item {
    id: root
    required property var controller

    // Re-read on every change of the OSD parameters.
    readonly property int revision: controller.revision
    readonly property var warningRows: [
        { name: "OSD_W_RSSI", description: I18n.t("osd.param.OSD_W_RSSI") },
        { name: "OSD_W_BATVOLT", description: I18n.t("osd.param.OSD_W_BATVOLT") },
        { name: "OSD_W_NSAT", description: I18n.t("osd.param.OSD_W_NSAT") },
        { name: "OSD_W_ACRVOLT", description: I18n.t("osd.param.OSD_W_ACRVOLT") },
        { name: "OSD_W_AVGCELLV", description: I18n.t("osd.param.OSD_W_AVGCELLV") },
        { name: "OSD_W_LQ", description: I18n.t("osd.param.OSD_W_LQ") },
        { name: "OSD_W_RESTVOLT", description: I18n.t("osd.param.OSD_W_RESTVOLT") },
        { name: "OSD_W_SNR", description: I18n.t("osd.param.OSD_W_SNR") },
        { name: "OSD_W_TERR", description: I18n.t("osd.param.OSD_W_TERR") }
    ]
    readonly property var optionBits: [
        I18n.t("osd.options.decimal_pack"), I18n.t("osd.options.inverted_wind_arrow"),
        I18n.t("osd.options.inverted_ah_roll"), I18n.t("osd.options.convert_feet_miles"),
        I18n.t("osd.options.disable_crosshair"), I18n.t("osd.options.translate_arrows"),
        I18n.t("osd.options.aviation_style_ah"), I18n.t("osd.options.prefix_lq")
    ]

    // The record `name` with `description` in place of its own, or null when the vehicle lacks it.
    function shown(name, description) {
        const rev = root.revision
        if (!root.controller.hasParameter(name))
            return null
        const p = root.controller.parameter(name)
        return { name: p.name, value: p.value, description: description }
    }

    component Card: Rectangle {
        id: cardBox
        property string title
        default property alias rows: body.data
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight + 32
        radius: Theme.cardRadius
        color: Theme.surface
        border.width: 1
        border.color: Theme.divider
        ColumnLayout {
            id: body
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            Label {
                text: cardBox.title
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
        }
    }

    component Missing: Label {
        Layout.fillWidth: true
        font.pixelSize: 13
        color: Theme.hint
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            objectName: "osdHeader"
            Layout.fillWidth: true
            spacing: 12
            AppIcon {
                name: "settings_brightness"
                size: 24
                color: Theme.primary
            }
            Label {
                Layout.fillWidth: true
                text: I18n.t("osd.settings")
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            BusyIndicator {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                running: root.controller.isLoading
                visible: running
            }
            AppButton {
                objectName: "osdCanvasEnter"
                label: I18n.t("osd.canvas.enter")
                onClicked: root.controller.navigateToOsdCanvas()
            }
        }

        Label {
            objectName: "osdError"
            Layout.fillWidth: true
            visible: text !== ""
            text: root.controller.errorMessage
                  ? I18n.t("fc.error.update_param").replace("{error}", root.controller.errorMessage) : ""
            color: Theme.error
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }

        Label {
            objectName: "osdNotFound"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.controller.osdParameters.count === 0
            text: I18n.t("osd.settings.not_found")
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Theme.grey
            font.pixelSize: 14
        }

        ScrollView {
            id: scroll
            objectName: "osdContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.controller.osdParameters.count > 0
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 12

                Card {
                    objectName: "osdBasicCard"
                    title: I18n.t("osd.settings.basic")

                    Loader {
                        Layout.fillWidth: true
                        readonly property var record: root.shown("OSD_TYPE", I18n.t("osd.param.OSD_TYPE"))
                        sourceComponent: record ? typeRow : typeMissing
                        Component {
                            id: typeRow
                            ParameterItem {
                                objectName: "osdType"
                                parameter: parent.record
                                options: [
                                    { value: 0, label: I18n.t("osd.type.none") },
                                    { value: 1, label: I18n.t("osd.type.max7456") },
                                    { value: 2, label: I18n.t("osd.type.sitl") },
                                    { value: 3, label: I18n.t("osd.type.msp") },
                                    { value: 4, label: I18n.t("osd.type.txonly") },
                                    { value: 5, label: I18n.t("osd.type.msp_displayport") }
                                ]
                                onChanged: (p, value) => root.controller.setParameter("OSD_TYPE", value)
                            }
                        }
                        Component {
                            id: typeMissing
                            Missing { text: I18n.t("osd.param.not_found.type") }
                        }
                    }

                    Loader {
                        Layout.fillWidth: true
                        readonly property var record: root.shown("OSD_UNITS", I18n.t("osd.param.OSD_UNITS"))
                        sourceComponent: record ? unitsRow : unitsMissing
                        Component {
                            id: unitsRow
                            ParameterItem {
                                objectName: "osdUnits"
                                parameter: parent.record
                                options: [
                                    { value: 0, label: I18n.t("osd.units.metric") },
                                    { value: 1, label: I18n.t("osd.units.imperial") },
                                    { value: 2, label: I18n.t("osd.units.si") },
                                    { value: 3, label: I18n.t("osd.units.aviation") }
                                ]
                                onChanged: (p, value) => root.controller.setParameter("OSD_UNITS", value)
                            }
                        }
                        Component {
                            id: unitsMissing
                            Missing { text: I18n.t("osd.param.not_found.units") }
                        }
                    }

                    Missing {
                        objectName: "osdOptionsMissing"
                        visible: root.shown("OSD_OPTIONS", "") === null
                        text: I18n.t("osd.param.not_found.options")
                    }
                    ColumnLayout {
                        objectName: "osdOptions"
                        Layout.fillWidth: true
                        visible: root.shown("OSD_OPTIONS", "") !== null
                        spacing: 4
                        Label {
                            text: "OSD_OPTIONS"
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: Theme.secondary
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: I18n.t("osd.param.OSD_OPTIONS")
                            font.pixelSize: 12
                            color: Theme.grey
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        RowLayout {
                            Layout.alignment: Qt.AlignRight
                            spacing: 8
                            Label {
                                objectName: "osdOptionsValue"
                                text: I18n.t("value") + ": " + root.controller.optionsText
                                font.pixelSize: 13
                                color: Theme.onSurfaceVariant
                            }
                            ThemedTextButton {
                                objectName: "osdOptionsReset"
                                text: I18n.t("reset")
                                onClicked: root.controller.resetOptions()
                            }
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            Repeater {
                                model: root.optionBits
                                delegate: Item {
                                    required property int index
                                    required property string modelData
                                    width: 200
                                    height: box.implicitHeight
                                    CheckBox {
                                        id: box
                                        objectName: "osdOption" + index
                                        width: parent.width
                                        text: modelData
                                        font.pixelSize: 12
                                        checked: root.revision, root.controller.optionBit(index)
                                        contentItem: Label {
                                            leftPadding: box.indicator.width + box.spacing
                                            text: box.text
                                            font: box.font
                                            color: Theme.onSurface
                                            wrapMode: Text.Wrap
                                            verticalAlignment: Text.AlignVCenter
                                        }
                                        onToggled: {
                                            root.controller.setOptionBit(index, checked)
                                            checked = Qt.binding(() => (root.revision, root.controller.optionBit(index)))
                                        }
                                    }
                                }
                            }
                        }
                    }
                }

                Card {
                    objectName: "osdWarningsCard"
                    title: I18n.t("osd.settings.warnings")
                    Repeater {
                        model: root.warningRows
                        delegate: Loader {
                            required property var modelData
                            readonly property var record: root.shown(modelData.name, modelData.description)
                            Layout.fillWidth: true
                            active: record !== null
                            visible: active
                            sourceComponent: ParameterItem {
                                objectName: "osdWarning_" + parent.modelData.name
                                parameter: parent.record
                                onChanged: (p, value) => root.controller.setParameter(p.name, value)
                            }
                        }
                    }
                }
            }
        }
    }
}
