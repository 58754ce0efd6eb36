/*
 * Checks the status message dialog in two ways: its static helpers against tables of severities
 * and time zones, and its row model against a live telemetry record. Texts enter through a
 * TelemetryWriter, the service built on that writer is handed to the dialog, and rowsOf copies the
 * model back into plain structs for comparison. Until a service is set the dialog has no rows. The
 * last test uses the Harness, because clearing the record on a lost link is the work of a started
 * MainController.
 */
#include "app/pages/main/main_page_harness.h"

#include "pages/main/dialogs/status_messages_controller.h"
#include "theme/app_theme.h"

#include "support/qt_printers.h"

#include <QDateTime>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace maintest;

namespace {

struct Row {
    QString text;
    int severity;
    QString icon;
    QColor color;
    QString time;
};

// The dialog's rows, top of the model (newest) first.
std::vector<Row> rowsOf(const StatusMessagesController &c) {
    std::vector<Row> out;
    const QAbstractItemModel *m = c.rows();
    if (!m)
        return out;
    // Roles are looked up by name, so the tests don't depend on the model's role numbers; a name
    // the model doesn't expose gives -1.
    auto role = [m](const char *name) { return m->roleNames().key(name, -1); };
    for (int r = 0; r < m->rowCount(); ++r) {
        const QModelIndex at = m->index(r, 0);
        out.push_back({m->data(at, role("text")).toString(), m->data(at, role("severity")).toInt(),
                       m->data(at, role("icon")).toString(), m->data(at, role("color")).value<QColor>(),
                       m->data(at, role("time")).toString()});
    }
    return out;
}

// Every severity a frame can carry, and values outside MAVLink's range.
TEST(StatusMessagesTest, SeverityTable) {
    struct Case {
        int severity;
        const char *icon;
        QRgb color;
    };
    // Values below 0 and above 7 must fall back to the style of 7. Levels 0 and 1 share a colour
    // but not an icon, so both fields are compared.
    const Case cases[] = {
        {-1, "bug_report", 0xFF2196F3},   {0, "emergency", 0xFFF44336},    {1, "warning_amber", 0xFFF44336},
        {2, "error", 0xFFFF9800},         {3, "error", 0xFFFF9800},        {4, "info", 0xFFFBC02D},
        {5, "info", 0xFFFBC02D},          {6, "check_circle", 0xFF4CAF50}, {7, "bug_report", 0xFF2196F3},
        {8, "bug_report", 0xFF2196F3},    {9, "bug_report", 0xFF2196F3},   {255, "bug_report", 0xFF2196F3},
        {-128, "bug_report", 0xFF2196F3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.severity);
        const auto style = StatusMessagesController::severityStyle(c.severity);
        EXPECT_EQ(style.icon, QString::fromLatin1(c.icon));
        EXPECT_EQ(style.color.rgba(), c.color);
    }
}

// The chip shows the local time of arrival in the zone the controller was given, seconds cut.
TEST(StatusMessagesTest, TimeChipInTheGivenZone) {
    // 2026-03-01 01:05:03.900 UTC.
    const qint64 at = QDateTime(QDate(2026, 3, 1), QTime(1, 5, 3, 900), QTimeZone::utc()).toMSecsSinceEpoch();
    struct Case {
        int offsetSeconds;
        const char *expected;
    };
    // From 01:05:03.900, +8 h gives 09:05:03, -5 h gives 20:05:03 on the day before and +5:45
    // gives 06:50:03. The offset of -1:05:04 lands on 23:59:59.900, where rounding would show
    // 00:00:00 and cutting keeps 23:59:59.
    for (const Case &c : {Case{8 * 3600, "09:05:03"}, Case{0, "01:05:03"}, Case{-5 * 3600, "20:05:03"},
                          Case{5 * 3600 + 45 * 60, "06:50:03"}, Case{-(1 * 3600 + 5 * 60 + 4), "23:59:59"}}) {
        SCOPED_TRACE(c.offsetSeconds);
        EXPECT_EQ(StatusMessagesController::timeText(at, QTimeZone(c.offsetSeconds)), QString::fromLatin1(c.expected));
    }
    // One hour and five minutes earlier is 00:00:03.900, just after midnight: the hour must read
    // 00 and the fraction is cut again.
    EXPECT_EQ(StatusMessagesController::timeText(at - 3'600'000 * 1 - 5 * 60'000, QTimeZone(0)), "00:00:03");

    // A text received at that moment, in a dialog showing UTC+8.
    sv::ScopedManualClock clock;
    // Moves the manual clock to exactly that moment. It has to happen before the text is written,
    // since the row shows the time of arrival.
    clock.clock.advance(at - clock.clock.nowMs());
    TelemetryWriter writer;
    TelemetryService service(writer);
    StatusMessagesController dialog(QTimeZone(8 * 3600));
    dialog.setTelemetryService(&service);
    writer.updateStatusText(QStringLiteral("EKF3 IMU0 is using GPS"), 6);
    ASSERT_EQ(rowsOf(dialog).size(), 1u);
    EXPECT_EQ(rowsOf(dialog)[0].time, "09:05:03");
}

// Rows newest first (the view lays them out from the bottom); they and the count follow the
// record while the dialog is open, up to the record's 50.
TEST(StatusMessagesTest, RowsFollowTheRecordNewestFirst) {
    sv::ScopedManualClock clock;
    TelemetryWriter writer;
    TelemetryService service(writer);
    writer.updateStatusText(QStringLiteral("Crash: Disarming"), 0);
    writer.updateStatusText(QStringLiteral("GPS 1: detected u-blox"), 4);
    writer.updateStatusText(QStringLiteral("Ready to fly"), 6);

    StatusMessagesController dialog(QTimeZone(0));
    EXPECT_EQ(dialog.count(), 0) << "no record, no rows";
    dialog.setTelemetryService(&service);
    // Created after the service is set, so the three rows taken over are not counted and the one
    // text added below gives exactly one signal.
    QSignalSpy counts(&dialog, &StatusMessagesController::countChanged);
    auto rows = rowsOf(dialog);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(dialog.count(), 3);
    EXPECT_EQ(rows[0].text, "Ready to fly");
    EXPECT_EQ(rows[0].icon, "check_circle");
    EXPECT_EQ(rows[0].color.rgba(), 0xFF4CAF50);
    EXPECT_EQ(rows[2].text, "Crash: Disarming");
    EXPECT_EQ(rows[2].icon, "emergency");
    EXPECT_EQ(rows[2].color.rgba(), 0xFFF44336);

    // More than a whole second passes, so the new row's time text differs from that of the older
    // rows and a stale time would be noticed.
    clock.clock.advance(1500);
    writer.updateStatusText(QStringLiteral("Mode RTL"), 5);
    rows = rowsOf(dialog);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].text, "Mode RTL");
    EXPECT_EQ(rows[0].severity, 5);
    EXPECT_EQ(rows[0].time, StatusMessagesController::timeText(clock.clock.nowMs(), QTimeZone(0)));
    EXPECT_EQ(counts.size(), 1);

    for (int i = 0; i < 60; ++i)
        writer.updateStatusText(QStringLiteral("line %1").arg(i), 7);
    rows = rowsOf(dialog);
    EXPECT_EQ(dialog.count(), TelemetryData::kMaxStatusMessages);
    ASSERT_EQ(rows.size(), size_t(TelemetryData::kMaxStatusMessages));
    EXPECT_EQ(rows.front().text, "line 59");
    EXPECT_EQ(rows.back().text, "line 10");
}

// Clear All empties the record's list in place: the flight screen's control hides, the last
// text and severity stay. A lost link resets the record under an open dialog: no rows left.
TEST(StatusMessagesTest, ClearAndResetEmptyTheOpenDialog) {
    Harness h;
    h.link(QStringLiteral("mavlink"));
    StatusMessagesController dialog;
    dialog.setTelemetryService(h.controller->telemetryService());
    // Watches from before the first text: one signal when the list gets its first entry, none for
    // the second, one when it is cleared, so 2 in all.
    QSignalSpy shown(h.controller.get(), &MainController::hasStatusMessagesChanged);
    EXPECT_FALSE(h.controller->hasStatusMessages());

    h.writer.updateStatusText(QStringLiteral("PreArm: Throttle below failsafe"), 3);
    h.writer.updateStatusText(QStringLiteral("Throttle armed"), 6);
    EXPECT_TRUE(h.controller->hasStatusMessages());
    EXPECT_EQ(dialog.count(), 2);

    dialog.clearAll();
    EXPECT_EQ(dialog.count(), 0);
    EXPECT_TRUE(rowsOf(dialog).empty());
    EXPECT_TRUE(h.data().statusMessages().isEmpty());
    EXPECT_FALSE(h.controller->hasStatusMessages());
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(h.data().statusText(), "Throttle armed");
    EXPECT_EQ(h.data().statusSeverity(), 6);

    h.writer.updateStatusText(QStringLiteral("<b>Mode</b> & FBWA"), 2);
    EXPECT_TRUE(h.controller->hasStatusMessages());
    ASSERT_EQ(dialog.count(), 1);
    EXPECT_EQ(rowsOf(dialog)[0].text, "<b>Mode</b> & FBWA") << "the text reaches the view as received";

    // A new spy, so that signals from the earlier texts and the clear don't count. The drop has to
    // announce the change at least once; the exact number is left open.
    QSignalSpy counts(&dialog, &StatusMessagesController::countChanged);
    h.connection.setIsConnected(false);
    EXPECT_EQ(dialog.count(), 0);
    EXPECT_TRUE(rowsOf(dialog).empty());
    EXPECT_FALSE(h.controller->hasStatusMessages());
    EXPECT_GE(counts.size(), 1);

    // The link is still down here. The text is written straight into the record, so the row shows
    // that the reset did not detach the dialog.
    h.writer.updateStatusText(QStringLiteral("after the reset"), 6);
    EXPECT_EQ(dialog.count(), 1) << "the open dialog keeps following the same record";
}

} // namespace
