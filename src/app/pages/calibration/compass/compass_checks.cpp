/*
 * Judges a snapshot of the compass settings without changing it, once as a list of translated
 * problems and once as health flags and counts, both resting on the same inUse() and calibrated()
 * tests of a slot.
 */
#include "compass_checks.h"

#include "translations/app_translations.h"
#include "utils/log_util.h"

namespace CompassChecks {

QStringList configurationIssues(const Settings &s) {
    QStringList issues;
    if (!s.compasses[0].enabled && !s.compasses[1].enabled && !s.compasses[2].enabled)
        issues << AppTranslations::tr(QStringLiteral("page.compass_calibration.validation.no_compass_enabled"));
    // The range is tested before the array is indexed. A primary of -1 or 3 therefore adds no
    // issue here.
    if (s.primaryListed && s.primary >= 0 && s.primary < int(s.compasses.size()) &&
        !s.compasses[size_t(s.primary)].inUse())
        issues << AppTranslations::tr(QStringLiteral("page.compass_calibration.validation.primary_compass_disabled"));
    const QString unhealthy[3] = {
        QStringLiteral("page.compass_calibration.validation.compass1_unhealthy"),
        QStringLiteral("page.compass_calibration.validation.compass2_unhealthy"),
        QStringLiteral("page.compass_calibration.validation.compass3_unhealthy"),
    };
    for (size_t i = 0; i < s.compasses.size(); ++i)
        if (s.compasses[i].inUse() && !s.compasses[i].calibrated())
            issues << AppTranslations::tr(unhealthy[i]);
    // Goes to the log only and adds nothing to the returned list.
    if (s.compass1External && s.compass1Orientation == 0)
        LogUtil::w(QStringLiteral("外部罗盘1使用ROTATION_NONE，请确认安装方向正确"));
    return issues;
}

CalibrationSummary calibrationSummary(const Settings &s) {
    CalibrationSummary summary;
    bool *healthy[3] = {&summary.compass1Healthy, &summary.compass2Healthy, &summary.compass3Healthy};
    for (size_t i = 0; i < s.compasses.size(); ++i) {
        // The flag and the counts differ: a listed but disabled slot with zero offsets is flagged
        // unhealthy, yet enters neither count.
        const Slot &slot = s.compasses[i];
        *healthy[i] = !slot.listed || slot.calibrated();
        summary.totalCompasses += slot.inUse();
        summary.healthyCompasses += slot.inUse() && slot.calibrated();
    }
    return summary;
}

} // namespace CompassChecks
