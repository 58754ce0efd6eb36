import QtQuick
import QtTest
import Skyvane
import Skyvane.Core

// The shared screen kit: toast overlay, confirmation dialog, value editor, option dialogs.
TestCase {
    id: test
    name: "Widgets"
    when: windowShown
    visible: true
    width: 1000
    height: 700

    Component { id: toastsComp; Toasts { width: test.width; height: test.height; running: false } }
    Component { id: hostComp; ConfirmDialogHost { anchors.fill: parent } }

    function init() { Translator.setLocaleName("en_US") }
    function cleanup() { Translator.setLocaleName("en_US") }

    function findText(item, text) {
        if (!item) return null
        if (item.text === text && item.visible) return item
        for (const kid of item.children || []) {
            const found = findText(kid, text)
            if (found) return found
        }
        return null
    }

    // ---- toasts ----

    function test_toast_kind_data() {
        return [
            { tag: "success", kind: "success", title: "Success", color: "#32bc32", icon: "check_circle", duration: 2000 },
            { tag: "error", kind: "error", title: "Error", color: "#ff3a30", icon: "cancel", duration: 2000 },
            { tag: "info", kind: "info", title: "tips", color: "#47afff", icon: "info", duration: 2000 },
            { tag: "warning", kind: "warning", title: "Warning", color: "#ffb600", icon: "warning", duration: 3000 },
        ]
    }

    function test_toast_kind(data) {
        const toasts = createTemporaryObject(toastsComp, test)
        UiUtil.show(data.kind, "link lost")
        compare(toasts.count, 1)
        waitForRendering(toasts)
        const card = toasts.toastAt(0)
        compare(card.title, data.title)
        compare(findChild(card, "toastMessage").text, "link lost")
        compare(String(card.accent), data.color)
        compare(findChild(card, "toastIcon").name, data.icon)
        compare(card.duration, data.duration)
        verify(findChild(card, "toastClose").visible)
        // Top trailing corner, 8 px from both edges.
        const pos = card.mapToItem(toasts, 0, 0)
        compare(pos.x + card.width, toasts.width - 8)
        compare(pos.y, 8)
        // Open until its time is up, to the millisecond.
        toasts.advance(data.duration - 1)
        compare(toasts.count, 1)
        toasts.advance(1)
        compare(toasts.count, 0)
    }

    function test_toast_two_errors_stack_and_each_keeps_its_own_time() {
        const toasts = createTemporaryObject(toastsComp, test)
        UiUtil.show("error", "first")
        toasts.advance(500)
        UiUtil.show("error", "second")
        compare(toasts.count, 2)
        waitForRendering(toasts)
        const first = toasts.toastAt(0), second = toasts.toastAt(1)
        verify(second.mapToItem(toasts, 0, 0).y >= first.mapToItem(toasts, 0, 0).y + first.height)
        toasts.advance(1500) // first reaches 2 s
        compare(toasts.count, 1)
        compare(toasts.toastAt(0).message, "second")
        toasts.advance(499)
        compare(toasts.count, 1)
        toasts.advance(1)
        compare(toasts.count, 0)
    }

    function test_toast_close_button_closes_only_its_toast() {
        const toasts = createTemporaryObject(toastsComp, test)
        UiUtil.show("warning", "a")
        UiUtil.show("info", "b")
        waitForRendering(toasts)
        mouseClick(findChild(toasts.toastAt(0), "toastClose"))
        compare(toasts.count, 1)
        compare(toasts.toastAt(0).message, "b")
    }

    // Toasts sit above modal dialogs: readable, and their close button works while one is open.
    function test_toast_above_an_open_dialog() {
        const host = createTemporaryObject(hostComp, test)
        const toasts = createTemporaryObject(toastsComp, test)
        const result = askAndWatch("Delete?", "m")
        tryCompare(host.current, "opened", true)
        UiUtil.show("error", "upload failed")
        waitForRendering(toasts)
        mouseClick(findChild(toasts.toastAt(0), "toastClose"))
        compare(toasts.count, 0)
        verify(host.current.opened)
        compare(result.answered, false)
        host.current.answer(true)
        tryCompare(result, "value", true)
    }

    function test_toast_title_in_chinese() {
        const toasts = createTemporaryObject(toastsComp, test)
        Translator.setLocaleName("zh_CN")
        UiUtil.show("info", "x")
        compare(toasts.toastAt(0).title, "提示")
    }

    function test_toast_clock_runs_by_itself() {
        const toasts = createTemporaryObject(toastsComp, test)
        toasts.running = true
        UiUtil.show("success", "done")
        // Only a check that the real clock is wired: the card's elapsed time moves on.
        tryVerify(() => toasts.count === 1 && toasts.toastAt(0).elapsed > 0, 1000)
    }

    // ---- confirmation ----

    function askAndWatch(title, message, options) {
        const result = { answered: false, value: undefined }
        UiDialogs.showConfirmDialog(title, message, options).then(function(v) {
            result.answered = true
            result.value = v
        })
        return result
    }

    function test_confirm_default_buttons_and_dismiss_answers_false() {
        const host = createTemporaryObject(hostComp, test)
        const result = askAndWatch("Delete waypoint?", "WP 3 will be removed")
        const dialog = host.current
        verify(dialog)
        tryCompare(dialog, "opened", true)
        const cancel = findChild(dialog, "confirmCancelButton"), ok = findChild(dialog, "confirmOkButton")
        compare(cancel.text, "Cancel")
        compare(ok.text, "Confirm")
        verify(cancel.mapToItem(null, 0, 0).x < ok.mapToItem(null, 0, 0).x)
        compare(findChild(dialog, "confirmTitle").text, "Delete waypoint?")
        compare(findChild(dialog, "confirmMessage").text, "WP 3 will be removed")
        mouseClick(test, 5, 5) // outside the dialog
        tryCompare(result, "answered", true)
        compare(result.value, false)
        compare(UiUtil.pendingConfirmCount(), 0)
    }

    function test_confirm_buttons_data() {
        return [
            { tag: "confirm", button: "confirmOkButton", expected: true },
            { tag: "cancel", button: "confirmCancelButton", expected: false },
        ]
    }

    function test_confirm_buttons(data) {
        const host = createTemporaryObject(hostComp, test)
        const result = askAndWatch("Restart?", "now", { cancelText: "Later", confirmText: "Restart now" })
        const dialog = host.current
        tryCompare(dialog, "opened", true)
        compare(findChild(dialog, "confirmCancelButton").text, "Later")
        compare(findChild(dialog, "confirmOkButton").text, "Restart now")
        mouseClick(findChild(dialog, data.button))
        tryCompare(result, "answered", true)
        compare(result.value, data.expected)
        tryVerify(() => host.current === null) // closed and let go
    }

    function test_confirm_in_chinese() {
        Translator.setLocaleName("zh_CN")
        const host = createTemporaryObject(hostComp, test)
        const result = askAndWatch("t", "m")
        tryCompare(host.current, "opened", true)
        compare(findChild(host.current, "confirmCancelButton").text, "取消")
        compare(findChild(host.current, "confirmOkButton").text, "确认")
        keyClick(Qt.Key_Escape) // closing it any other way answers false too
        tryCompare(result, "answered", true)
        compare(result.value, false)
    }

    function test_confirm_without_host_answers_false() {
        const result = askAndWatch("t", "m")
        tryCompare(result, "answered", true)
        compare(result.value, false)
    }

    // ---- value editor ----

    Component {
        id: sheetComp
        ValueEditorSheet {
            property var edits: []
            property int confirms: 0
            title: "Altitude"
            value: "120"
            onChanged: (text) => edits.push(text)
            onConfirm: confirms++
        }
    }

    function openSheet(props) {
        const sheet = createTemporaryObject(sheetComp, test, props || {})
        sheet.open()
        tryCompare(sheet, "opened", true)
        return sheet
    }

    function test_editor_cancel_after_edits_never_confirms() {
        const sheet = openSheet()
        const field = findChild(sheet.editor, "editorField")
        compare(field.text, "120")
        verify(field.activeFocus)
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_5)
        compare(sheet.edits, ["12", "125"])
        mouseClick(findChild(sheet.editor, "editorCancel"))
        tryCompare(sheet, "visible", false)
        compare(sheet.confirms, 0)
        // Opened again, the field starts from the value, not from what was typed.
        sheet.open()
        tryCompare(sheet, "opened", true)
        compare(field.text, "120")
    }

    function test_editor_enter_is_confirm() {
        const sheet = openSheet({ keyboardType: FloatingTextField.Number })
        keyClick(Qt.Key_A) // the keyboard kind is a hint only: letters still go in
        compare(sheet.edits, ["120a"])
        mouseClick(findChild(sheet.editor, "editorConfirm"))
        compare(sheet.confirms, 1)
        keyClick(Qt.Key_Return)
        compare(sheet.confirms, 2)
        keyClick(Qt.Key_Enter)
        compare(sheet.confirms, 3)
        verify(sheet.opened) // only the caller closes it on confirm
        compare(findChild(sheet.editor, "editorConfirm").text, "OK")
        compare(findChild(sheet.editor, "editorCancel").text, "Cancel")
    }

    function test_editor_units_suffix() {
        const plain = openSheet()
        verify(!findChild(plain.editor, "editorSuffix").visible)
        plain.close()
        const sheet = openSheet({ units: "m" })
        const field = findChild(sheet.editor, "editorField"), suffix = findChild(sheet.editor, "editorSuffix")
        verify(suffix.visible)
        compare(suffix.text, "m")
        keyClick(Qt.Key_0)
        keyClick(Qt.Key_0)
        // The unit stays to the right of the typed value, inside the field.
        const rect = field.positionToRectangle(field.length)
        verify(suffix.x >= rect.x + field.leftPadding)
        verify(suffix.x + suffix.width <= field.width)
    }

    Component { id: appButtonComp; AppButton {} }

    function test_app_button_without_label_shows_only_the_icon() {
        const bare = createTemporaryObject(appButtonComp, test, { label: "" })
        compare(findChild(bare, "appButtonContent").implicitWidth, 18)
        const labelled = createTemporaryObject(appButtonComp, test, { label: "Edit" })
        const label = findChild(labelled, "appButtonLabel")
        compare(findChild(labelled, "appButtonContent").implicitWidth, 18 + 8 + label.implicitWidth)
        let pressed = 0
        labelled.clicked.connect(() => pressed++)
        mouseClick(labelled)
        compare(pressed, 1)
    }

    // ---- option dialogs ----

    Component {
        id: tilesComp
        Column {
            spacing: 8
            Repeater {
                model: 30
                ModeButton {
                    required property int index
                    text: "Mode " + index
                    icon.name: "flight"
                    selected: index === 2
                }
            }
        }
    }
    Component {
        id: oneTileComp
        ModeButton { objectName: "tapTile"; property int taps: 0; text: "Manual"; icon.name: "flight"; onClicked: taps++ }
    }

    // Opened, and its column laid out (positioners settle on the next polish).
    function showOptions(content, title, width) {
        const dialog = DialogUtil.showOptionsDialog(test, content, title, width)
        tryCompare(dialog, "opened", true)
        tryVerify(() => dialog.scroller.height > 0)
        waitForItemPolished(dialog.contentItem)
        return dialog
    }

    function test_options_dialog_width_data() {
        return [ { tag: "default", width: undefined, expected: 300 }, { tag: "500", width: 500, expected: 500 } ]
    }

    function test_options_dialog_width(data) {
        const dialog = showOptions(oneTileComp, "Flight mode", data.width)
        compare(dialog.width, data.expected)
        compare(findChild(dialog.contentItem, "optionsTitle").text, "Flight mode")
        compare(String(findChild(dialog.contentItem, "optionsTitle").color), String(Theme.primary))
        dialog.close()
        tryCompare(dialog, "visible", false)
    }

    function test_options_dialog_scrolls_under_a_fixed_title() {
        const dialog = showOptions(tilesComp, "Modes")
        const scroller = dialog.scroller, title = findChild(dialog.contentItem, "optionsTitle")
        verify(dialog.height <= test.height * 0.8)
        verify(scroller.contentHeight > scroller.height)
        const titleY = title.mapToItem(null, 0, 0).y
        mouseDrag(scroller, scroller.width / 2, scroller.height - 10, 0, -200)
        tryVerify(() => scroller.contentY > 0 && !scroller.moving)
        compare(title.mapToItem(null, 0, 0).y, titleY)
        dialog.close()
    }

    function test_tile_tap_runs_whatever_the_selection_and_leaves_the_dialog_open() {
        const dialog = showOptions(oneTileComp, "Modes")
        const tile = findChild(dialog.contentColumn, "tapTile")
        mouseClick(tile)
        tile.selected = true
        mouseClick(tile)
        compare(tile.taps, 2)
        verify(dialog.opened)
        dialog.close()
    }

    Component { id: modeComp; ModeButton { icon.name: "flight" } }
    Component { id: numberComp; NumberOptionButton {} }
    Component { id: optionComp; OptionButton { icon.name: "map" } }

    function test_tile_selection_look() {
        const on = createTemporaryObject(optionComp, test, { text: "Map", subtitle: "OSM", selected: true })
        const off = createTemporaryObject(optionComp, test, { text: "Map", subtitle: "OSM", selected: false })
        compare(String(on.background.border.color), String(Theme.primary))
        compare(String(on.background.color), String(Theme.alpha(Theme.primary, 10)))
        compare(String(off.background.color), String(Theme.alpha(Theme.grey, 5)))
        compare(String(off.background.border.color), String(Theme.alpha(Theme.grey, 20)))
        compare(findChild(on, "tileTitle").font.weight, Font.DemiBold)
        compare(String(findChild(on, "tileSubtitle").color), String(Theme.alpha(Theme.primary, 70)))
        compare(String(findChild(off, "tileTitle").color), "#dd000000")
        compare(String(findChild(off, "tileSubtitle").color), "#757575")
    }

    // Mode and option tiles show their whole texts, long ones set smaller, on at most two lines.
    function test_tiles_show_long_texts_whole() {
        const cases = [{ comp: modeComp, text: "Fly By Wire Altitude Hold" },
                       { comp: modeComp, text: "QAUTOTUNE" },
                       { comp: optionComp, text: "Relative Altitude", subtitle: "Above the home point" },
                       { comp: optionComp, text: "Ground Speed", subtitle: "km/h" }]
        for (let i = 0; i < cases.length; ++i) {
            const tile = createTemporaryObject(cases[i].comp, test, { text: cases[i].text, subtitle: cases[i].subtitle || "" })
            compare(tile.width, 100)
            const texts = [findChild(tile, "tileTitle"), findChild(tile, "tileSubtitle")]
            for (let k = 0; k < texts.length; ++k) {
                const t = texts[k]
                if (!t || t.text.length === 0)
                    continue
                tryVerify(() => !t.truncated, 1000, t.text + " is not cut")
                verify(t.contentWidth <= t.width + 0.5, t.text + ": " + t.contentWidth + " > " + t.width)
                verify(t.lineCount <= 2, t.text)
                const bottom = t.mapToItem(tile, 0, t.height).y
                verify(bottom <= tile.height, t.text + " inside the tile")
            }
        }
    }

    // The main menu's tile at its size in a 400 px menu: a long title wraps, the subtitle is cut.
    Component {
        id: menuTileComp
        MainMenuTile {
            width: 180; height: 82; iconName: "link"; title: "Connection Settings"
            subtitle: "Configure system parameters and preferences"
        }
    }

    function test_main_menu_tile_wraps_its_title_and_cuts_its_subtitle() {
        const tile = createTemporaryObject(menuTileComp, test)
        const title = findChild(tile, "tileTitle"), subtitle = findChild(tile, "tileSubtitle")
        tryCompare(title, "truncated", false)
        compare(title.lineCount, 2)
        verify(subtitle.truncated)
        compare(subtitle.lineCount, 1)
        const bottom = subtitle.mapToItem(tile, 0, subtitle.height).y
        verify(title.mapToItem(tile, 0, 0).y >= 0 && bottom <= tile.height, "inside the tile: " + bottom)
    }

    function test_number_tile_scales_down_never_up() {
        const small = createTemporaryObject(numberComp, test, { text: "5", subtitle: "s" })
        compare(small.width, 52)
        compare(small.height, 46)
        compare(small.contentScale, 1)
        const wide = createTemporaryObject(numberComp, test, { text: "123456789", subtitle: "seconds" })
        const content = findChild(wide, "numberContent"), title = findChild(wide, "tileTitle")
        verify(content.implicitWidth > 48)
        verify(wide.contentScale < 1)
        verify(content.implicitWidth * wide.contentScale <= 48.01)
        compare(title.text, "123456789")
        compare(title.elide, Text.ElideNone)
        compare(title.paintedWidth, title.implicitWidth) // laid out whole, only scaled
    }

    // ---- section header ----

    Component { id: headerComp; SectionHeader { title: "Serial"; icon: "usb" } }

    function test_section_header_look() {
        const header = createTemporaryObject(headerComp, test)
        const box = findChild(header, "sectionIconBox"), title = findChild(header, "sectionTitle")
        compare(String(box.color), String(Theme.alpha(Theme.primary, 10)))
        compare(box.radius, 8)
        compare(title.font.pixelSize, 16)
        compare(title.font.weight, Font.DemiBold)
        compare(title.x - (box.x + box.width), 12)
        compare(header.implicitHeight, Math.max(box.height, title.height) + 4)
    }
}
