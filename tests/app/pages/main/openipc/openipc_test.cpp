// The OpenIPC window's and page's controllers, their video view and the link settings dialog.
#include "pages/main/openipc/openipc_floating_controller.h"
#include "pages/openipc_view_page/openipc_view_controller.h"
#include "plugins/openipc_view_state.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"
#include "utils/storage_util.h"
#include "utils/ui_util.h"
#include "widgets/dialogs/openipc_settings_state.h"

#include <reactive/scheduler.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

// processEvents() called outside a running event loop leaves deferred deletes queued, so they are
// sent explicitly. The extra rounds take care of events that the handlers or destructors of an
// earlier round posted.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A native view side that records each call and fails the methods it is told to.
struct NativeView {
    // The channel name ties the three methods together: the handler is set, removed and reached by
    // a view only under this same name.
    const QString name = QStringLiteral("test/openipc_view");
    QStringList calls;
    QVariant lastArguments;
    // Looked up on each call, so a test may fill it after construction, as long as it does so
    // before the method is called.
    QStringList failing;

    NativeView() {
        // The handler captures this, so a NativeView has to outlive the views that call it. The
        // tests declare it before the controller, which is therefore destroyed first.
        PlatformChannel::setHandler(name, [this](const QString &method, const QVariant &arguments) {
            // Recorded before the answer is chosen, so a call that fails is listed as well.
            calls << method;
            lastArguments = arguments;
            return failing.contains(method) ? ChannelResult::failure(QStringLiteral("E"), QStringLiteral("no device"))
                                            : ChannelResult::success({});
        });
    }
    // Replaces the handler that holds this; a later call on the same channel name would otherwise
    // run into a destroyed object.
    ~NativeView() { PlatformChannel::setHandler(name, {}); }
    OpenipcViewState *make(QObject *parent) { return new OpenipcViewState(PlatformChannel(name), parent); }
};

class OpenipcTest : public ::testing::Test {
protected:
    // The path has to be overridden before init(), or the store would be opened somewhere other
    // than the temporary directory. The locale is fixed because the tests compare translated
    // texts. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
        ASSERT_TRUE(StorageUtil::init());
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    }
    // The override is static and outlives the fixture, while the directory it points into is
    // removed with it.
    void TearDown() override { StorageUtil::setFilePathOverride(QString()); }

    // Delayed work runs only when a test advances this clock, so a test that never does so sees no
    // delayed calls.
    sv::ScopedManualClock clock;
    QTemporaryDir dir;
};

// What the dialog shows for stored values, and what Save stores and answers.
TEST_F(OpenipcTest, SettingsDialogMapsStoredValuesAndSavesThem) {
    struct Case {
        const char *what;
        QVariant storedChannel, storedBandwidth; // invalid: absent
        int shownChannel;
        const char *shownBandwidth;
        // Kept apart from the shown text because the dialog holds a translation key for the
        // bandwidth but stores and reports a number.
        int savedBandwidth;
    };
    // The two settings treat unknown values differently. A stored bandwidth of 10 shows as 40 MHz
    // and Save then writes 40 over it, while a stored channel 13 stays 13 and is written back
    // unchanged.
    const Case cases[] = {
        {"nothing stored", {}, {}, 140, "20 MHz", 20},
        {"20 MHz", 36, 20, 36, "20 MHz", 20},
        {"40 MHz", 165, 40, 165, "40 MHz", 40},
        {"a bandwidth never offered shows as 40", 149, 10, 149, "40 MHz", 40},
        {"a channel never offered is kept", 13, 20, 13, "20 MHz", 20},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own file, case1.ini, case2.ini and so on, because Save in one case
        // would otherwise leave values for the next.
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("case%1.ini").arg(++n)));
        ASSERT_TRUE(StorageUtil::init());
        if (c.storedChannel.isValid())
            StorageUtil::setInt(OpenipcSettingsState::channelStoreKey(), c.storedChannel.toInt());
        if (c.storedBandwidth.isValid())
            StorageUtil::setInt(OpenipcSettingsState::bandwidthStoreKey(), c.storedBandwidth.toInt());

        // Built after the store is filled: the stored values have to show without any further
        // call.
        OpenipcSettingsState dialog;
        EXPECT_EQ(dialog.channel(), c.shownChannel);
        EXPECT_EQ(AppTranslations::tr(dialog.bandwidthKey()), QLatin1String(c.shownBandwidth));
        // Compares two booleans: for 36 the list must contain the channel, for 13 it must not, so
        // no row can be marked although 13 stays the current channel.
        EXPECT_EQ(dialog.channels().contains(dialog.channel()), c.shownChannel != 13) << "no row marked";

        QSignalSpy finished(&dialog, &OpenipcSettingsState::finished);
        dialog.save();
        ASSERT_EQ(finished.size(), 1);
        // The arguments are the saved flag, the channel and the bandwidth, in that order.
        EXPECT_EQ(finished[0], (QVariantList{true, c.shownChannel, c.savedBandwidth}));
        // The fallback of -1 is no valid setting, so a key that was never written cannot pass for
        // a stored one.
        EXPECT_EQ(StorageUtil::getInt(OpenipcSettingsState::channelStoreKey(), -1), c.shownChannel);
        EXPECT_EQ(StorageUtil::getInt(OpenipcSettingsState::bandwidthStoreKey(), -1), c.savedBandwidth);
        dialog.save();
        EXPECT_EQ(finished.size(), 1) << "finishes once";
    }
}

TEST_F(OpenipcTest, SettingsDialogChoicesAndLeavingWithoutSaving) {
    OpenipcSettingsState dialog;
    EXPECT_EQ(dialog.channels().size(), 25);
    dialog.chooseChannel(100);
    dialog.chooseBandwidth(QStringLiteral("dialog.openipc.bandwidth.40"));
    dialog.chooseBandwidth(QStringLiteral("dialog.openipc.bandwidth.80")); // not offered: ignored
    EXPECT_EQ(dialog.channel(), 100);
    EXPECT_EQ(dialog.bandwidthKey(), QStringLiteral("dialog.openipc.bandwidth.40"));

    QSignalSpy finished(&dialog, &OpenipcSettingsState::finished);
    // Dismissing ends the dialog, so the save() after it must neither emit a second time nor write
    // the choices made above.
    dialog.dismiss();
    dialog.save();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_FALSE(StorageUtil::containsKey(OpenipcSettingsState::channelStoreKey())) << "only Save stores";
    EXPECT_FALSE(StorageUtil::containsKey(OpenipcSettingsState::bandwidthStoreKey()));
}

// A store that cannot be written is not reported as saved: the link still gets the choice and the
// user is told it was not stored.
TEST_F(OpenipcTest, SaveIntoAnUnwritableStoreTellsTheUser) {
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the store's folder should be
    blocker.close();
    // The parent of store.ini is now a regular file, so no directory can be created there and the
    // write has to fail.
    StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("blocker/store.ini")));
    testsupport::UiRecorder ui;
    OpenipcSettingsState dialog;
    QSignalSpy finished(&dialog, &OpenipcSettingsState::finished);
    dialog.save();
    ASSERT_EQ(finished.size(), 1);
    // The flag stays true although the write failed, because it tells the window to apply the
    // choice. 140 and 20 are the defaults, as nothing is stored.
    EXPECT_EQ(finished[0], (QVariantList{true, 140, 20}));
    ASSERT_EQ(ui.toasts.size(), 1);
    EXPECT_EQ(ui.toasts[0].kind, QStringLiteral("error"));
    EXPECT_EQ(ui.toasts[0].message, QStringLiteral("The OpenIPC settings could not be stored"));
}

// The window's settings: Save sets channel and bandwidth and sends them to the link; leaving the
// dialog otherwise keeps them and sends nothing.
TEST_F(OpenipcTest, WindowAppliesSavedSettingsToTheLink) {
    NativeView native;
    OpenipcFloatingController c({}, [&](QObject *p) { return native.make(p); });
    c.ensureStarted();
    QSignalSpy toastsCleared(&UiUtil::instance(), &UiUtil::dismissAllRequested);

    c.openSettings();
    ASSERT_NE(c.settingsDialog(), nullptr);
    EXPECT_EQ(toastsCleared.size(), 1);
    c.settingsDialog()->dismiss();
    settle();
    EXPECT_EQ(c.settingsDialog(), nullptr);
    EXPECT_EQ(c.channel(), 140);
    EXPECT_EQ(c.bandwidth(), 20);
    // The delayed USB check is missing here too, because the manual clock is not advanced in this
    // test. That is also why the list after Save can be exactly one call.
    EXPECT_TRUE(native.calls.isEmpty());

    c.openSettings();
    c.settingsDialog()->chooseChannel(149);
    c.settingsDialog()->chooseBandwidth(QStringLiteral("dialog.openipc.bandwidth.40"));
    c.settingsDialog()->save();
    settle();
    EXPECT_EQ(c.channel(), 149);
    EXPECT_EQ(c.bandwidth(), 40);
    EXPECT_EQ(native.calls, QStringList{QStringLiteral("startWfbWithSettings")});
    EXPECT_EQ(native.lastArguments.toMap(),
              (QVariantMap{{QStringLiteral("channel"), 149}, {QStringLiteral("bandwidth"), 40}}));
}

// The factor is the base scale taken at the start of the pinch times the gesture's own scale,
// clamped to 0.5 to 3, and it is applied to 240 x 180.
TEST_F(OpenipcTest, PinchIsClampedBetweenHalfAndThreeTimes) {
    OpenipcFloatingController c;
    EXPECT_EQ(c.currentSize(), QSizeF(240, 180));
    c.pinchStarted(1); // one pointer: nothing becomes custom
    EXPECT_FALSE(c.useCustomSize());

    c.pinchStarted(2);
    EXPECT_TRUE(c.useCustomSize());
    c.pinchUpdated(5.0, 2);
    EXPECT_EQ(c.currentSize(), QSizeF(720, 540));
    EXPECT_DOUBLE_EQ(c.scale(), 3.0);
    c.pinchUpdated(0.1, 2);
    EXPECT_EQ(c.currentSize(), QSizeF(120, 90));
    c.pinchUpdated(1.5, 1); // one pointer left: ignored
    EXPECT_EQ(c.currentSize(), QSizeF(120, 90));
    // Measured from the start of the pinch, not from the last size: 1.0 * 0.75 gives 180 x 135,
    // whereas 0.5 * 0.75 would have been clamped to 120 x 90.
    c.pinchUpdated(0.75, 2);
    EXPECT_EQ(c.currentSize(), QSizeF(180, 135));

    // A second pinch continues from the current factor.
    c.pinchStarted(2);
    EXPECT_DOUBLE_EQ(c.baseScale(), 0.75);
    // 0.75 * 2.0 = 1.5, so 360 x 270. The next update gives 0.75 * 10 = 7.5, which is clamped to
    // 3.
    c.pinchUpdated(2.0, 2);
    EXPECT_EQ(c.currentSize(), QSizeF(360, 270));
    c.pinchUpdated(10.0, 2);
    EXPECT_EQ(c.currentSize(), QSizeF(720, 540));
}

// Drags move the window freely but keep its header inside the map area, at its current size.
TEST_F(OpenipcTest, DragKeepsTheHeaderReachable) {
    OpenipcFloatingController c;
    c.dragBy(100, 50, 800, 600);
    EXPECT_EQ(c.position(), QPointF(120, 70));
    // The raw result would be (-880, -930). On the left 48 pixels of the window have to stay
    // inside, so x stops at 48 - 240 = -192, and the top edge may not go above 0.
    c.dragBy(-1000, -1000, 800, 600);
    EXPECT_EQ(c.position(), QPointF(48 - 240, 0));
    c.dragBy(5000, 5000, 800, 600);
    EXPECT_EQ(c.position(), QPointF(800 - 48, 600 - 32));
    c.pinchStarted(2);
    c.pinchUpdated(0.5, 2); // 120 wide now
    // The left limit follows the current width and is -72 here. With the unscaled width it would
    // be -192, and a window 120 wide would vanish completely.
    c.dragBy(-5000, 0, 800, 600);
    EXPECT_EQ(c.position(), QPointF(48 - 120, 600 - 32));
}

TEST_F(OpenipcTest, WindowLifecycleFullScreenAndClose) {
    NativeView native;
    int closes = 0;
    OpenipcFloatingController c([&] { ++closes; }, [&](QObject *p) { return native.make(p); });
    EXPECT_EQ(c.videoView(), nullptr);
    c.ensureStarted();
    // A repeated start must not schedule a second USB check; the single call expected below would
    // show it.
    c.ensureStarted();
    ASSERT_NE(c.videoView(), nullptr);
    clock.clock.advance(499);
    EXPECT_TRUE(native.calls.isEmpty());
    clock.clock.advance(1);
    EXPECT_EQ(native.calls, QStringList{QStringLiteral("checkUsbDevices")}) << "once, half a second after the start";

    c.toggleFullScreen();
    EXPECT_TRUE(c.isFullScreen());
    c.toggleFullScreen();
    EXPECT_FALSE(c.isFullScreen());

    // Closing only runs the callback given at construction. The view is stopped and dropped by
    // onClose(), which is called separately.
    c.closeWindow();
    EXPECT_EQ(closes, 1);

    native.calls.clear();
    c.onClose();
    EXPECT_EQ(c.videoView(), nullptr);
    EXPECT_EQ(native.calls, QStringList{QStringLiteral("stopVideo")});
    c.checkUsbDevices(); // no view: nothing sent
    c.startWfbWithSettings();
    settle();
    EXPECT_EQ(native.calls.size(), 1);
}

// The page: start and stop follow isPlaying even when no native view answers; failures are
// logged with their prefixes; without a native view nothing is sent or logged.
TEST_F(OpenipcTest, PageControllerCommands) {
    NativeView native;
    native.failing = {QStringLiteral("startVideo"), QStringLiteral("checkUsbDevices")};
    testsupport::LogCapture log;
    OpenipcViewController page(native.make(nullptr));
    page.onStart();
    clock.clock.advance(500);
    page.startVideo();
    EXPECT_TRUE(page.isPlaying());
    page.stopVideo();
    EXPECT_FALSE(page.isPlaying());
    page.onClose();
    page.startVideo(); // after the view went: nothing sent
    // stopVideo appears twice: once from the explicit stop and once from onClose(), which sends it
    // even when playback has already been stopped.
    EXPECT_EQ(native.calls, (QStringList{QStringLiteral("checkUsbDevices"), QStringLiteral("startVideo"),
                                         QStringLiteral("stopVideo"), QStringLiteral("stopVideo")}));
    // contains() compares whole records, so the prefix and the message from the native side must
    // match exactly.
    EXPECT_TRUE(log.records.contains(QStringLiteral("检查USB设备失败: no device")))
        << log.records.join('\n').toStdString();
    EXPECT_TRUE(log.records.contains(QStringLiteral("启动视频失败: no device")));

    log.records.clear();
    OpenipcViewController desktop; // the platform registered no native view
    EXPECT_FALSE(desktop.view()->hasNativeView());
    desktop.onStart();
    // Moves past the half second after which a USB check would be due, so that the empty log also
    // covers the delayed call.
    clock.clock.advance(500);
    desktop.startVideo();
    EXPECT_TRUE(desktop.isPlaying());
    desktop.stopVideo();
    desktop.onClose();
    EXPECT_TRUE(log.records.isEmpty());
}

} // namespace
