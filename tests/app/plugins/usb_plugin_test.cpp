/*
 * Checks how the USB device count travels from a native handler to the page. A test installs a
 * handler on the process-wide platform channel, asks for the count and looks at the future, or at
 * the page state that keeps the count and the error text. The plugin's future is finished as soon
 * as the call returns, while the page needs the event loop to run before its fields change. The
 * handler has to be replaced or removed between cases, since it stays registered until then.
 */
#include "pages/usb_test/usb_test_page_state.h"
#include "plugins/platform_channel.h"
#include "plugins/usb_plugin.h"
#include "support/qt_printers.h"
#include "utils/future_util.h"

#include <QCoreApplication>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Several passes, because handling one event can post another that a single pass might leave in
// the queue.
void settle() {
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Installs a native side for the USB channel for the life of the test.
class UsbPluginTest : public ::testing::Test {
protected:
    // The registered lambda points at the fixture, so it must be gone before the fixture is.
    void TearDown() override { PlatformChannel::setHandler(UsbPlugin::channelName(), {}); }

    // The result is captured by value and given to each call until the handler is replaced, so one
    // answer() can serve several queries.
    void answer(ChannelResult result) {
        PlatformChannel::setHandler(UsbPlugin::channelName(),
                                    [this, result](const QString &method, const QVariant &args) {
                                        calls << method;
                                        lastArguments = args;
                                        return result;
                                    });
    }

    QStringList calls;
    QVariant lastArguments;
};

TEST_F(UsbPluginTest, AnswersAndFailures) {
    struct Case {
        const char *name;
        std::optional<ChannelResult> native; // none: no handler registered
        // Set when the query should succeed; kind and text are then not looked at.
        std::optional<int> count;
        UsbPluginError::Kind kind;
        QString text;
    };
    const QString missing = QStringLiteral("MissingPluginException(No implementation found for method "
                                           "getUsbDeviceCount on channel com.vantrel.skyvane/usb)");
    // An answer counts only if it is an integer that fits an int. A 64-bit 0 passes, while 1 << 40
    // = 1099511627776 is an integer too but is refused as out of range. The text "3" and the
    // double 3.0 are not converted.
    const std::vector<Case> cases = {
        {"integer", ChannelResult::success(3), 3, {}, {}},
        {"zero as a 64-bit integer", ChannelResult::success(qlonglong(0)), 0, {}, {}},
        {"platform error", ChannelResult::failure("USB_ERROR", "permission denied"), std::nullopt,
         UsbPluginError::Kind::platformError, QStringLiteral("获取 USB 设备数量失败: permission denied")},
        {"text", ChannelResult::success(QStringLiteral("3")), std::nullopt, UsbPluginError::Kind::typeError,
         QStringLiteral("type error: getUsbDeviceCount answered QString, not an integer")},
        {"no answer", ChannelResult::success(QVariant()), std::nullopt, UsbPluginError::Kind::typeError,
         QStringLiteral("type error: getUsbDeviceCount answered null, not an integer")},
        {"a double", ChannelResult::success(3.0), std::nullopt, UsbPluginError::Kind::typeError,
         QStringLiteral("type error: getUsbDeviceCount answered double, not an integer")},
        {"too large", ChannelResult::success(qlonglong(1) << 40), std::nullopt, UsbPluginError::Kind::typeError,
         QStringLiteral("type error: getUsbDeviceCount answered 1099511627776, out of range")},
        {"no handler", std::nullopt, std::nullopt, UsbPluginError::Kind::channelError, missing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the handler of the previous case, without which the "no handler" case would get
        // the answer of the one before it.
        PlatformChannel::setHandler(UsbPlugin::channelName(), {});
        calls.clear();
        if (c.native)
            answer(*c.native);
        QFuture<int> f = UsbPlugin::getUsbDeviceCount();
        ASSERT_TRUE(f.isFinished()); // the channel answers at once
        if (c.native) {
            EXPECT_EQ(calls, QStringList{QStringLiteral("getUsbDeviceCount")});
            EXPECT_FALSE(lastArguments.isValid()); // no arguments
        }
        if (c.count) {
            EXPECT_EQ(futureErrorText(f), QString());
            EXPECT_EQ(f.result(), *c.count);
            continue;
        }
        try {
            (void)f.result();
            ADD_FAILURE() << "no failure";
        } catch (const UsbPluginError &e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_EQ(e.text(), c.text);
        }
    }
}

// The page's state: the count of the last successful query, the text of the last failure.
TEST_F(UsbPluginTest, PageKeepsTheLastCountAndShowsTheFailureText) {
    UsbTestPageState page;
    QStringList errorsSeen;
    // Records the text at each change signal, so texts that are soon replaced are seen as well.
    QObject::connect(&page, &UsbTestPageState::errorMessageChanged, &page, [&] { errorsSeen << page.errorMessage(); });

    page._checkUsbDevices(); // no native side
    settle();
    EXPECT_EQ(page.deviceCount(), 0);
    EXPECT_TRUE(page.errorMessage().startsWith(QStringLiteral("MissingPluginException(")));

    answer(ChannelResult::success(2));
    page._checkUsbDevices();
    settle();
    EXPECT_EQ(page.deviceCount(), 2);
    EXPECT_EQ(page.errorMessage(), QString());

    answer(ChannelResult::failure("E", "gone"));
    page._checkUsbDevices();
    settle();
    // A failed query leaves the earlier count in place; only the error text tells that it is old.
    EXPECT_EQ(page.deviceCount(), 2);
    EXPECT_EQ(page.errorMessage(), QStringLiteral("获取 USB 设备数量失败: gone"));

    // Each query clears the text before it asks.
    page._checkUsbDevices();
    // Read before the event loop runs, while the text is cleared and the new failure has not been
    // shown yet.
    EXPECT_EQ(page.errorMessage(), QString());
    settle();
    // The five changes are the missing plugin text, its clearing, "gone", its clearing and "gone"
    // again. Clearing a text that is already empty gives no signal, which is why the first and
    // third queries add one change each.
    EXPECT_EQ(errorsSeen.size(), 5);
    EXPECT_EQ(errorsSeen.last(), QStringLiteral("获取 USB 设备数量失败: gone"));
}

} // namespace
