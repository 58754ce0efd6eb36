import QtQuick
import QtQuick.Controls
import QtTest
import Skyvane
import Skyvane.Core
import Skyvane.Test

// The connection page and the USB test page on a link the test controls (LinkFixture).
Item {
    width: 1200
    height: 800

    TestCase {
        id: test
        name: "ConnectionPage"
        when: windowShown
        visible: true
        width: 1200
        height: 800

        Component { id: pageComp; ConnectionSettingsView { width: 1200; height: 800 } }

        function init() {
            Translator.setLocaleName("en_US")
            LinkFixture.install()
        }
        function cleanupTestCase() {
            Translator.setLocaleName("en_US")
            LinkFixture.uninstall()
        }

        function openPage(ports) {
            LinkFixture.setPorts(ports || [])
            const page = createTemporaryObject(pageComp, test, {controller: LinkFixture.pageState()})
            verify(page)
            tryCompare(page.pageState, "isRefreshingPorts", false)
            waitForRendering(page)
            return page
        }

        function button(page, name) { return findChild(page, name) }
        function labelOf(b) { return b.buttonState.busy ? "" : b.text }

        function openSearch(page) {
            mouseClick(button(page, "bluetoothButton"))
            const dialog = findChild(page, "searchDialog")
            tryCompare(dialog, "opened", true)
            return dialog
        }

        function rows(dialog) {
            const found = []
            const column = findChild(dialog.contentItem, "deviceRow")
            if (!column) return found
            const kids = column.parent.children
            for (let i = 0; i < kids.length; ++i)
                if (kids[i].objectName === "deviceRow") found.push(kids[i])
            return found
        }

        function test_tcp_link_up_disables_serial_udp_and_the_bluetooth_rows() {
            const page = openPage(["/dev/ttyUSB0"])
            verify(button(page, "serialConnectButton").enabled)
            LinkFixture.raiseLink("tcp")
            tryCompare(page.pageState, "isConnected", true)
            tryCompare(page.pageState, "isConnecting", false)
            const serial = button(page, "serialConnectButton")
            const tcp = button(page, "tcpConnectButton")
            const udp = button(page, "udpConnectButton")
            compare(serial.enabled, false)
            compare(labelOf(serial), "Connect")
            compare(udp.enabled, false)
            compare(labelOf(udp), "Connect")
            compare(tcp.enabled, true)
            compare(labelOf(tcp), "Disconnect")
            compare(findChild(page, "statusText").text, "Connected to TCP")
            compare(findChild(page, "statusHeadline").text, "Connected")
            // Search Devices still opens the dialog; its rows are all disabled.
            compare(button(page, "bluetoothButton").text, "Search Devices")
            const dialog = openSearch(page)
            LinkFixture.addDevice("Bridge", 1, -55)
            LinkFixture.addDevice("Other", 2, -75)
            tryVerify(() => page.pageState.deviceRows.count === 2)
            const found = rows(dialog)
            compare(found.length, 2)
            for (const row of found)
                compare(row.enabled, false)
            mouseClick(found[0])
            compare(page.pageState.isConnecting, false)
            // Disconnect on the TCP card ends the link; the other cards come back.
            mouseClick(findChild(dialog.contentItem, "searchCancel"))
            tryCompare(dialog, "visible", false)
            mouseClick(tcp)
            tryCompare(page.pageState, "isConnected", false)
            tryCompare(serial, "enabled", true)
            verify(udp.enabled)
            compare(labelOf(tcp), "Connect")
        }

        function test_empty_port_list_shows_the_notice_and_disables_connect() {
            const page = openPage([])
            const box = findChild(page, "noPortsBox")
            verify(box.visible)
            compare(findChild(box, "noticeText").text, "No serial ports available")
            compare(findChild(page, "portChoices").visible, false)
            compare(button(page, "serialConnectButton").enabled, false)
            // A listing still running: the scanning state, Connect still disabled.
            LinkFixture.setPorts(["/dev/ttyACM0"], true)
            mouseClick(findChild(page, "refreshPortsButton"))
            verify(findChild(page, "portsScanning").visible)
            verify(findChild(page, "portsRing").visible)
            compare(box.visible, false)
            compare(button(page, "serialConnectButton").enabled, false)
            LinkFixture.answerPorts()
            tryCompare(findChild(page, "portChoices"), "visible", true)
            compare(findChild(page, "portCombo").currentText, "/dev/ttyACM0")
            verify(button(page, "serialConnectButton").enabled)
        }

        function test_baud_rate_is_115200_on_each_opening_and_stored_on_connect() {
            LinkFixture.setStoredBaudRate(57600)
            let page = openPage(["/dev/ttyUSB0"])
            let combo = findChild(page, "baudCombo")
            compare(combo.currentText, "115200")
            compare(combo.count, 8)
            combo.currentIndex = 7
            combo.activated(7)
            compare(page.pageState.selectedBaudRate, 921600)
            compare(LinkFixture.storedInt("connection_serial_baudrate"), 57600) // choosing stores nothing
            page.destroy()
            page = openPage(["/dev/ttyUSB0"])
            combo = findChild(page, "baudCombo")
            compare(combo.currentText, "115200")
            mouseClick(button(page, "serialConnectButton"))
            tryCompare(LinkFixture, "navigatedBack", 1) // the connect closes the page
            verify(page.pageState.isConnected)
            compare(LinkFixture.storedInt("connection_serial_baudrate"), 115200)
            compare(LinkFixture.storedString("connection_serial_port"), "/dev/ttyUSB0")
            compare(findChild(page, "statusText").text, "Connected to Serial")
        }

        function test_signal_bars_and_rssi_text() {
            const page = openPage([])
            const dialog = openSearch(page)
            verify(findChild(dialog.contentItem, "noDevices").visible)
            LinkFixture.addDevice("Mid", 2, -65)
            LinkFixture.addDevice("Strong", 3, -45)
            LinkFixture.addDevice("Far", 4, -90)
            tryVerify(() => page.pageState.deviceRows.count === 3)
            waitForRendering(dialog.contentItem)
            const found = rows(dialog)
            compare(found.map(r => findChild(r, "deviceName").text), ["Strong", "Mid", "Far"])
            const expected = [{ bars: 4, text: "RSSI: 45", color: "#4caf50" },
                              { bars: 2, text: "RSSI: 65", color: "#ff9800" },
                              { bars: 0, text: "RSSI: 90", color: "#f44336" }]
            for (let i = 0; i < 3; ++i) {
                const bars = findChild(found[i], "signalBars")
                const text = findChild(found[i], "signalText")
                compare(bars.bars, expected[i].bars)
                compare(text.text, expected[i].text)
                compare(String(text.color), expected[i].color)
                compare(String(bars.color), expected[i].color)
                verify(found[i].enabled)
            }
            compare(findChild(dialog.contentItem, "noDevices").visible, false)
        }

        // Cancelling the dialog while a device is being connected: the success afterwards leaves
        // the page open and shows the device.
        function test_success_after_cancel_keeps_the_page() {
            LinkFixture.holdConnects(true)
            const page = openPage([])
            const dialog = openSearch(page)
            LinkFixture.addDevice("Bridge", 1, -55)
            tryVerify(() => page.pageState.deviceRows.count === 1)
            waitForRendering(dialog.contentItem)
            mouseClick(rows(dialog)[0])
            tryCompare(page.pageState, "isConnecting", true)
            const row = rows(dialog)[0]
            verify(findChild(row, "rowRing").visible)
            compare(findChild(row, "signalText").visible, false)
            compare(row.enabled, false)
            mouseClick(findChild(dialog.contentItem, "searchCancel"))
            tryCompare(dialog, "visible", false)
            LinkFixture.answerConnect(true)
            tryCompare(page.pageState, "isConnecting", false)
            compare(LinkFixture.navigatedBack, 0)
            verify(page.visible)
            compare(dialog.visible, false)
            tryCompare(findChild(page, "statusDeviceBox"), "visible", true)
            compare(findChild(findChild(page, "bluetoothDeviceLine"), "noticeText").text, "Connected to Bridge")
            compare(button(page, "bluetoothButton").text, "Disconnect")
        }

        function test_adapter_off_shows_no_dialog() {
            LinkFixture.setAdapterOn(false)
            const page = openPage([])
            mouseClick(button(page, "bluetoothButton"))
            wait(50)
            compare(findChild(page, "searchDialog").visible, false)
        }

        function test_udp_mode_selector_and_fields() {
            const page = openPage([])
            const info = findChild(page, "udpInfoBox")
            compare(findChild(info, "noticeText").text, "Server Mode: Bind to specified port to receive data")
            mouseClick(findChild(page, "udpMode_client"))
            compare(page.pageState.udpMode, "client")
            compare(findChild(info, "noticeText").text, "Client Mode: Use random port to send data")
            const host = findChild(page, "tcpHostField").input
            compare(host.text, "192.168.1.1")
            host.forceActiveFocus()
            host.selectAll()
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_0)
            compare(LinkFixture.connectionState.tcpHost, "10")
            compare(LinkFixture.storedString("connection_tcp_host"), "10")
        }

        function test_chinese_texts() {
            Translator.setLocaleName("zh_CN")
            const page = openPage([])
            compare(findChild(page, "pageTitle").text, "连接设置")
            compare(labelOf(button(page, "tcpConnectButton")), "连接")
            compare(findChild(findChild(page, "noPortsBox"), "noticeText").text, "没有可用串口")
            compare(findChild(page, "statusHeadline").text, "未连接")
            // The line under the headline says what to do, not the headline once more.
            compare(findChild(page, "statusText").text, "请选择一种连接方式以连接飞行器")
        }
    }

    TestCase {
        id: usbTest
        name: "UsbTestView"
        when: windowShown
        visible: true
        width: 800
        height: 600

        Component { id: usbComp; UsbTestView { width: 800; height: 600 } }

        function cleanup() { LinkFixture.usbNoHandler() }

        function openUsb() {
            const page = createTemporaryObject(usbComp, usbTest)
            verify(page)
            return page
        }

        function test_without_a_native_side_the_failure_is_shown() {
            LinkFixture.usbNoHandler()
            const page = openUsb()
            const error = findChild(page, "usbErrorLine")
            tryCompare(error, "visible", true)
            compare(findChild(page, "usbCountLine").text, "当前连接的 USB 设备数量: 0")
            compare(error.text, "MissingPluginException(No implementation found for method getUsbDeviceCount on channel com.vantrel.skyvane/usb)")
            compare(String(error.color), String(Theme.error))
            compare(findChild(page, "pageTitle").text, "USB 设备测试")
            // Refresh clears the text and shows it again when the query fails again.
            let cleared = false
            page.pageState.errorMessageChanged.connect(function() { if (page.pageState.errorMessage === "") cleared = true })
            mouseClick(findChild(page, "usbRefreshButton"))
            verify(cleared)
            tryCompare(error, "visible", true)
        }

        function test_native_answers_data() {
            return [
                { tag: "three", setup: () => LinkFixture.usbAnswer(3), count: 3, error: "" },
                { tag: "platform error", setup: () => LinkFixture.usbPlatformError("USB_ERROR", "permission denied"),
                  count: 0, error: "获取 USB 设备数量失败: permission denied" },
                { tag: "text", setup: () => LinkFixture.usbAnswer("3"), count: 0,
                  error: "type error: getUsbDeviceCount answered QString, not an integer" },
            ]
        }

        function test_native_answers(data) {
            data.setup()
            const page = openUsb()
            const error = findChild(page, "usbErrorLine")
            tryCompare(page.pageState, "deviceCount", data.count)
            tryCompare(page.pageState, "errorMessage", data.error)
            compare(findChild(page, "usbCountLine").text, "当前连接的 USB 设备数量: " + data.count)
            compare(error.visible, data.error.length > 0)
            if (data.error.length > 0)
                compare(error.text, data.error)
        }

        function test_failure_after_a_count_keeps_the_count() {
            LinkFixture.usbAnswer(2)
            const page = openUsb()
            tryCompare(page.pageState, "deviceCount", 2)
            LinkFixture.usbPlatformError("E", "gone")
            mouseClick(findChild(page, "usbRefreshButton"))
            tryCompare(findChild(page, "usbErrorLine"), "visible", true)
            compare(findChild(page, "usbCountLine").text, "当前连接的 USB 设备数量: 2")
            compare(findChild(page, "usbErrorLine").text, "获取 USB 设备数量失败: gone")
        }
    }
}
