import QtQuick
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The settings hub, the language, map and interface pages on the process-wide AppState, which
// stores every change in the test's own settings file.
TestCase {
    id: tc
    name: "SettingsPages"
    when: windowShown
    visible: true
    // Tall enough for every section of the interface page without scrolling.
    width: 1024
    height: 1200

    Component { id: hubComp; SettingsHubView { width: 1024; height: 1200 } }
    Component { id: languageComp; LanguageSettingsView { width: 1024; height: 1200 } }
    Component { id: mapComp; MapSettingsView { width: 1024; height: 1200 } }
    Component { id: interfaceComp; InterfaceSettingsView { width: 1024; height: 1200 } }

    function initTestCase() {
        SettingsFixture.storeSettings()
    }

    function init() {
        AppState.updateLanguageCode("en_US")
        SettingsFixture.setLink("off")
    }

    function cleanupTestCase() {
        AppState.updateLanguageCode("en_US")
    }

    function option(page, row, value) {
        return findChild(findChild(page, row), "option_" + value)
    }

    function test_hubLinkSummaryFollowsTheLink() {
        const hub = createTemporaryObject(hubComp, tc, { controller: SettingsFixture.hub() })
        const grey = findChild(hub, "linkNotConnected")
        const badge = findChild(hub, "linkBadge")
        const detail = findChild(hub, "linkDetail")
        verify(grey.visible)
        compare(grey.text, "Not Connected")
        verify(!badge.visible)

        SettingsFixture.setLink("tcp", "192.168.1.1", "14550")
        verify(!grey.visible)
        verify(badge.visible)
        compare(badge.text, "TCP Connected")
        verify(detail.visible)
        compare(detail.text, "192.168.1.1:14550")

        SettingsFixture.setLink("bluetooth", "")
        compare(badge.text, "Bluetooth Connected")
        verify(!detail.visible)

        SettingsFixture.setLink("none")
        verify(badge.visible)
        compare(badge.text, "Not Connected")
        verify(!detail.visible)
    }

    function test_hubSummariesFollowAppState() {
        const hub = createTemporaryObject(hubComp, tc, { controller: SettingsFixture.hub() })
        AppState.useVectorMap = true
        compare(findChild(hub, "mapSummary").text, "Vector Map")
        AppState.useVectorMap = false
        compare(findChild(hub, "mapSummary").text, "Satellite Map")
        AppState.isTtsEnabled = false
        compare(findChild(hub, "voiceSummary").text, "Disabled")
        AppState.isTtsEnabled = true
        compare(findChild(hub, "voiceSummary").text, "Enabled")
        compare(findChild(hub, "languageSummary").text, "English")
    }

    // A tap on the other language switches the hub underneath and the open page at once.
    function test_languageSwitchRerendersHubAndPage() {
        const hub = createTemporaryObject(hubComp, tc, { controller: SettingsFixture.hub() })
        SettingsFixture.setLink("udp", "127.0.0.1", "14550")
        const page = createTemporaryObject(languageComp, tc)
        compare(findChild(page, "pageTitle").text, "Language Settings")
        verify(findChild(findChild(page, "englishOption"), "checkMark").visible)
        verify(!findChild(findChild(page, "chineseOption"), "checkMark").visible)

        mouseClick(findChild(page, "chineseOption"))
        compare(AppState.language, "zh_CN")
        compare(SettingsFixture.stored("language"), "zh_CN")
        compare(findChild(page, "pageTitle").text, "语言设置")
        verify(findChild(findChild(page, "chineseOption"), "checkMark").visible)
        verify(!findChild(findChild(page, "englishOption"), "checkMark").visible)
        compare(findChild(hub, "pageTitle").text, "设置")
        compare(findChild(hub, "languageSummary").text, "简体中文")
        compare(findChild(hub, "linkBadge").text, "UDP已连接")

        // The selected one again: stored again, nothing else changes.
        mouseClick(findChild(page, "chineseOption"))
        compare(findChild(page, "pageTitle").text, "语言设置")

        mouseClick(findChild(page, "englishOption"))
        compare(findChild(page, "pageTitle").text, "Language Settings")
        compare(findChild(hub, "pageTitle").text, "Settings")
        compare(findChild(hub, "linkBadge").text, "UDP Connected")
    }

    function test_mapSourceChoiceIsStoredAsItsPosition() {
        AppState.mapSource = 1
        const page = createTemporaryObject(mapComp, tc, { controller: SettingsFixture.map() })
        const radios = [0, 1, 2].map(i => findChild(findChild(page, "source" + i), "radio"))
        verify(!radios[0].checked && radios[1].checked && !radios[2].checked)
        mouseClick(findChild(page, "source2"))
        compare(AppState.mapSource, 2)
        compare(SettingsFixture.stored("mapSource"), "2")
        verify(!radios[1].checked && radios[2].checked)
        // The radio button itself only shows the choice.
        mouseClick(radios[0])
        compare(AppState.mapSource, 0)
        verify(radios[0].checked && !radios[2].checked)
        mouseClick(findChild(page, "source2"))
        verify(!radios[0].checked && radios[2].checked)
    }

    function test_mapTokenFieldIsMasked() {
        const c = SettingsFixture.map()
        const page = createTemporaryObject(mapComp, tc, { controller: c })
        const field = findChild(page, "tokenField")
        compare(field.echoMode, TextInput.Password)
        compare(field.text, "")
        compare(findChild(page, "tokenStatus").text, "No token stored")
        field.forceActiveFocus()
        for (const ch of "0123456789abcdef0123456789abcdef")
            keyClick(ch)
        compare(field.text.length, 32)
        mouseClick(findChild(page, "tokenSave"))
        verify(c.hasWmtsToken)
        compare(field.text, "")
        compare(findChild(page, "tokenStatus").text, "A token is stored")
        compare(SettingsFixture.stored("map_wmts_token"), "0123456789abcdef0123456789abcdef")
        mouseClick(findChild(page, "tokenClear"))
        verify(!c.hasWmtsToken)
        compare(SettingsFixture.stored("map_wmts_token"), "")
    }

    function test_statusBarSideHiddenWhileHorizontalKeepsItsValue() {
        AppState.isVerticalStatusBar = false
        AppState.isStatusBarOnLeft = false
        const page = createTemporaryObject(interfaceComp, tc)
        const side = findChild(page, "positionOptions")
        verify(!side.visible)
        verify(option(page, "orientationOptions", "horizontal").selected)
        mouseClick(option(page, "orientationOptions", "vertical"))
        verify(AppState.isVerticalStatusBar)
        verify(side.visible)
        verify(option(page, "positionOptions", "right").selected)
        verify(!option(page, "positionOptions", "left").selected)
        mouseClick(option(page, "orientationOptions", "horizontal"))
        verify(!side.visible)
        verify(!AppState.isStatusBarOnLeft)
        compare(SettingsFixture.stored("isStatusBarOnLeft"), "false")
        AppState.isStatusBarOnLeft = true
    }

    function test_trackColourFromThePaletteSurvivesAReload() {
        AppState.trackLineColor = TrackLinePalette.colors[0]
        const page = createTemporaryObject(interfaceComp, tc)
        compare(TrackLinePalette.colors.length, 18)
        mouseClick(findChild(page, "trackColorCard"))
        const dialog = findChild(page, "trackColorDialog")
        tryCompare(dialog, "opened", true)
        verify(findChild(findChild(dialog.contentItem, "swatch0"), "tick").visible)
        verify(!findChild(findChild(dialog.contentItem, "swatch7"), "tick").visible)
        mouseClick(findChild(dialog.contentItem, "swatch7"))
        tryCompare(dialog, "visible", false)
        verify(Qt.colorEqual(AppState.trackLineColor, "#ffd32f2f"))
        verify(Qt.colorEqual(findChild(page, "currentSwatch").color, "#ffd32f2f"))
        verify(Qt.colorEqual(SettingsFixture.reloaded("trackLineColor"), "#ffd32f2f"))

        // Cancel leaves the colour alone.
        mouseClick(findChild(page, "trackColorCard"))
        tryCompare(dialog, "opened", true)
        mouseClick(findChild(dialog.contentItem, "colorCancel"))
        tryCompare(dialog, "visible", false)
        verify(Qt.colorEqual(AppState.trackLineColor, "#ffd32f2f"))
        AppState.trackLineColor = TrackLinePalette.colors[0]
    }

    function test_optionRowsSelectTheStoredTextOnly() {
        AppState.aircraftIcon = "style9"
        AppState.trackLineWidth = "thin"
        const page = createTemporaryObject(interfaceComp, tc)
        for (const style of ["style1", "style2", "style3"])
            verify(!option(page, "iconOptions", style).selected, style)
        verify(option(page, "widthOptions", "thin").selected)
        mouseClick(option(page, "iconOptions", "style2"))
        compare(AppState.aircraftIcon, "style2")
        verify(option(page, "iconOptions", "style2").selected)
        mouseClick(option(page, "ballSizeOptions", "large"))
        compare(SettingsFixture.stored("attitudeBallSize"), "large")

        // The inversion switches each touch their own setting, also after a change from elsewhere.
        AppState.attitudePitchInverted = false
        AppState.attitudeRollInverted = false
        const pitch = findChild(findChild(page, "pitchInversion"), "switch")
        const roll = findChild(findChild(page, "rollInversion"), "switch")
        mouseClick(pitch)
        verify(AppState.attitudePitchInverted)
        verify(!AppState.attitudeRollInverted)
        AppState.attitudePitchInverted = false
        verify(!pitch.checked)
        verify(!roll.checked)
        AppState.aircraftIcon = "style1"
        AppState.trackLineWidth = "medium"
        AppState.attitudeBallSize = "medium"
    }
}
