/*
 * Checks the two ways a flight mode gets its name: from a custom mode number, which also works
 * backwards, and from the start of a CRSF text. The first tests walk the program's own tables
 * entry by entry, the others use fixed inputs including gaps and near misses. LogCapture takes
 * over the global message handler to show which lookups write to the log.
 */
#include "models/flight_mode.h"

#include "utils/log_util.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Collects the system log while alive.
class LogCapture {
public:
    LogCapture() {
        // The lines are static and shared by all captures, so an earlier capture's lines must go
        // first.
        s_lines = {};
        m_wasEnabled = lcOrvandel().isDebugEnabled();
        // With the debug level off the message would be dropped before it reaches the handler.
        category().setEnabled(QtDebugMsg, true);
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        category().setEnabled(QtDebugMsg, m_wasEnabled);
    }
    const QStringList &lines() const { return s_lines; }

private:
    // The category object itself is not const; the test switches its debug level on.
    static QLoggingCategory &category() { return const_cast<QLoggingCategory &>(lcOrvandel()); }
    // Static because Qt takes a plain function; it keeps messages of every category and passes
    // none on.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &msg) { s_lines.append(msg); }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
    bool m_wasEnabled = true;
};

TEST(FlightMode, EveryCustomModeRoundTripsBetweenNumberAndName) {
    const auto table = FlightMode::customModes();
    // Adding or removing a mode must be a deliberate change here too, and an empty table cannot
    // pass the loop unnoticed.
    ASSERT_EQ(table.size(), 27u);
    for (const auto &e : table) {
        SCOPED_TRACE(e.number);
        EXPECT_EQ(FlightMode::getMavlinkModeName(e.number), QString::fromUtf8(e.name));
        EXPECT_EQ(FlightMode::getModeNumber(QString::fromUtf8(e.name)), e.number);
    }
}

TEST(FlightMode, NumberAndNameLookups) {
    struct Case {
        int number;
        const char *name;
    };
    // 9 is a gap inside the table, 28 lies just past its end and -1 below it.
    const Case byNumber[] = {{0, "Manual"}, {10, "Auto"}, {12, "Loiter"},  {15, "Guided"}, {25, "Loiter to QLand"},
                             {26, "ERROE"}, {27, "FS"},   {28, "UNKNOWN"}, {9, "UNKNOWN"}, {-1, "UNKNOWN"}};
    for (const Case &c : byNumber)
        EXPECT_EQ(FlightMode::getMavlinkModeName(c.number), c.name) << c.number;

    // Names match exactly, including case and a trailing space. UNKNOWN is an answer for unmapped
    // numbers and has no number of its own.
    const Case byName[] = {{10, "Auto"},   {-1, "AUTO"},    {-1, "auto"}, {0, "Manual"},
                           {-1, "MANUAL"}, {-1, "UNKNOWN"}, {-1, ""},     {-1, "Loiter to QLand "}};
    for (const Case &c : byName)
        EXPECT_EQ(FlightMode::getModeNumber(QString::fromUtf8(c.name)), c.number) << c.name;
}

TEST(FlightMode, OnlyAnUnmappedNonNegativeNumberIsLogged) {
    LogCapture log;
    FlightMode::getMavlinkModeName(-1);
    // 5 is a mapped number, so it stays quiet like -1.
    FlightMode::getMavlinkModeName(5);
    EXPECT_TRUE(log.lines().isEmpty());
    FlightMode::getMavlinkModeName(9);
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Unmapped custom mode: 9")});
}

TEST(FlightMode, EveryCrsfPrefixGivesItsOwnNameWhateverFollows) {
    const auto table = FlightMode::crsfPrefixes();
    ASSERT_EQ(table.size(), 38u);
    for (const auto &e : table) {
        SCOPED_TRACE(e.prefix);
        EXPECT_EQ(FlightMode::getCrsfModeName(QString::fromLatin1(e.prefix)), e.name);
        // Text after the prefix must not matter, nor may another prefix that also fits take the
        // entry's place.
        EXPECT_EQ(FlightMode::getCrsfModeName(QString::fromLatin1(e.prefix) + "*"), e.name);
    }
}

TEST(FlightMode, CrsfTexts) {
    // Matching is by prefix and case-sensitive: QRTL* gives QRTL, while acro and the too short R
    // match nothing.
    const std::pair<const char *, const char *> cases[] = {
        {"AIRM", "ACRO"},    {"OK", "DISARMED"}, {"XYZ", "UNKNOWN"}, {"", "UNKNOWN"},
        {"acro", "UNKNOWN"}, {"HRST", "UNKNOW"}, {"!FS!", "FS"},     {"!ERR", "ERROR"},
        {"WP", "AUTO"},      {"QRTL*", "QRTL"},  {"R", "UNKNOWN"},   {"LAND", "RTL"},
    };
    for (const auto &[text, name] : cases)
        EXPECT_EQ(FlightMode::getCrsfModeName(QString::fromLatin1(text)), name) << text;
}

} // namespace
