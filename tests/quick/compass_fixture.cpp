#include "compass_fixture.h"

#include <QProcess>
#include <QtMath>

CompassFixture::~CompassFixture() { uninstall(); }

void CompassFixture::install() {
    m_harness.reset();
    // The harness starts in English; the page keeps the language the test chose.
    const QString locale = AppTranslations::instance().localeName();
    m_harness = std::make_unique<compasstest::CompassHarness>();
    if (!locale.isEmpty())
        AppTranslations::instance().setLocaleName(locale);
    m_harness->setTwoCompassVehicle();
    // A declination to enter by hand, and a priority slot set for compass 3.
    // An external QMC5883L on I2C bus 1 and an internal AK09916, as the simulated vehicle has them.
    m_harness->setParams({{"COMPASS_AUTODEC", 0}, {"COMPASS_DEC", -0.0765}, {"COMPASS_MOT_X", 12},
                          {"COMPASS_MOT_Y", -3}, {"COMPASS_MOT_Z", 7}, {"COMPASS_DEV_ID", 855305},
                          {"COMPASS_DEV_ID2", 592897}, {"COMPASS_PRIO1_ID", 855305}, {"COMPASS_PRIO2_ID", 592897}});
    m_harness->start();
    emit installed();
}

void CompassFixture::uninstall() {
    if (!m_harness)
        return;
    m_harness.reset();
    emit installed();
}

void CompassFixture::progress(int compassId, int percent, int status, int attempt) {
    QVariantList mask;
    const int filled = percent * 80 / 100;
    for (int i = 0; i < 10; ++i)
        mask << ((1 << std::clamp(filled - i * 8, 0, 8)) - 1);
    const double angle = percent / 15.0;
    m_harness->telemetry->telemetryData().updateMagCalProgress(
        {{QStringLiteral("compass_id"), compassId},
         {QStringLiteral("completion_pct"), percent},
         {QStringLiteral("cal_status"), status},
         {QStringLiteral("attempt"), attempt},
         {QStringLiteral("cal_mask"), 3},
         {QStringLiteral("completion_mask"), mask},
         {QStringLiteral("direction_x"), qCos(angle)},
         {QStringLiteral("direction_y"), qSin(angle)},
         {QStringLiteral("direction_z"), -0.35}});
}

void CompassFixture::report(int compassId, int status, int autosaved, double fitness) {
    m_harness->telemetry->telemetryData().updateMagCalReport(
        {{QStringLiteral("compass_id"), compassId}, {QStringLiteral("cal_status"), status},
         {QStringLiteral("autosaved"), autosaved}, {QStringLiteral("fitness"), fitness},
         {QStringLiteral("ofs_x"), 48.2 - 70 * compassId}, {QStringLiteral("ofs_y"), 102.7 - 10 * compassId},
         {QStringLiteral("ofs_z"), -133.9 + 195 * compassId}});
}

void CompassFixture::statusText(const QString &text) { m_harness->telemetry->telemetryData().updateStatusText(text, 6); }

void CompassFixture::settle() { compasstest::CompassHarness::settle(); }

void CompassFixture::answerRestart(bool restartNow) { m_harness->answer(restartNow); }

int CompassFixture::sent(const QString &what) const {
    return m_harness ? int(m_harness->callNames().count(what)) : 0;
}

double CompassFixture::lastWrite(const QString &name) const {
    if (!m_harness)
        return qQNaN();
    const auto writes = m_harness->writes();
    for (auto it = writes.crbegin(); it != writes.crend(); ++it)
        if (it->name == name)
            return it->value;
    return qQNaN();
}

bool CompassFixture::captureScreen(const QString &path) const {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    return QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}) == 0;
}
