/*
 * Covers four small independent helpers: colours with a fixed alpha, logging, date texts and the
 * distance between two positions. Each test calls the static functions directly and compares exact
 * results, except for the distances, which allow a centimetre. The log test alone needs a capture
 * object, which must exist before the calls it records.
 */
#include "support/fresh_store.h"

#include "theme/app_theme.h"
#include "utils/date_format_util.h"
#include "utils/location_util.h"
#include "utils/log_util.h"

#include <cmath>

namespace {

// The percentage is taken of 255 and rounded, with halves going up: 5 % is 12.75 and gives 13, 50
// % is 127.5 and gives 128, and 95 % is 242.25 and gives 242.
TEST(AppThemeTest, WithAlphaReplacesAlphaWithRoundedPercent) {
    const struct {
        QColor (*op)(const QColor &);
        int alpha;
    } table[] = {{AppTheme::withAlpha05, 13},  {AppTheme::withAlpha10, 26},  {AppTheme::withAlpha20, 51},
                 {AppTheme::withAlpha30, 77},  {AppTheme::withAlpha50, 128}, {AppTheme::withAlpha60, 153},
                 {AppTheme::withAlpha70, 179}, {AppTheme::withAlpha80, 204}, {AppTheme::withAlpha90, 230},
                 {AppTheme::withAlpha95, 242}};
    for (const auto &row : table) {
        const QColor c = row.op(QColor::fromRgba(0x00FF0000)); // input alpha is ignored
        EXPECT_EQ(c.alpha(), row.alpha);
        EXPECT_EQ(c.rgba() & 0x00FFFFFFu, 0x00FF0000u);
    }
    EXPECT_EQ(AppTheme::withAlpha10(QColor::fromRgba(0xFF2196F3)).rgba(), 0x1A2196F3u);
    EXPECT_EQ(AppTheme::withAlpha50(QColor::fromRgba(0x00FF0000)).rgba(), 0x80FF0000u);
}

TEST(LogUtilTest, EveryLevelSendsTheSameBareRecord) {
    LogCapture log;
    LogUtil::e(QStringLiteral("同一条"));
    LogUtil::d(QStringLiteral("同一条"));
    LogUtil::w(QString());
    // Equal texts in a row are both kept, and a null text still produces a record, an empty one.
    EXPECT_EQ(log.records, (QStringList{"同一条", "同一条", ""}));
}

TEST(DateFormatUtilTest, FormatsWithoutZoneConversion) {
    EXPECT_EQ(DateFormatUtil::formatDateTime(QDateTime(QDate(2024, 3, 9), QTime(7, 5, 3))),
              QStringLiteral("2024-03-09 07:05:03"));
    EXPECT_EQ(DateFormatUtil::formatDateTime(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::UTC)),
              QStringLiteral("2024-12-31 23:59:59"));
}

TEST(LocationUtilTest, HaversineOnTheEquatorialSphere) {
    const LatLng a{30.5, 114.3};
    EXPECT_DOUBLE_EQ(LocationUtil::calculateDistance(a, a), 0.0);
    // One degree along a meridian is pi / 180 times the radius of 6378137 m, which is 111319.49 m.
    EXPECT_NEAR(LocationUtil::calculateDistance({0, 10}, {1, 10}), 111319.49, 0.01);
    // Opposite points are half the circumference apart, pi times the radius. They put the
    // haversine term at 1, the edge of what its square root and arc functions accept.
    EXPECT_NEAR(LocationUtil::calculateDistance({0, 0}, {0, 180}), 20037508.34, 0.01);
}

} // namespace
