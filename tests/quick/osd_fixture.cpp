#include "osd_fixture.h"

#include "app/widgets/params/param_field_harness.h"
#include "pages/fc_settings/osd_settings_controller.h"

OsdFixture::OsdFixture(QObject *parent) : QObject(parent) {}

OsdFixture::~OsdFixture() { uninstall(); }

void OsdFixture::install(bool withParameters) {
    uninstall();
    m_harness = std::make_unique<paramtest::Harness>();
    if (withParameters) {
        struct Element {
            const char *en, *x, *y;
            // A double rather than a bool, so that RSSI can carry 2, which is neither 0 nor 1.
            double enabled, column, row;
        };
        const Element elements[] = {
            {"OSD1_ALTITUDE_EN", "OSD1_ALTITUDE_X", "OSD1_ALTITUDE_Y", 1, 23, 1},
            {"OSD1_BAT_VOLT_EN", "OSD1_BAT_VOLT_X", "OSD1_BAT_VOLT_Y", 1, 1, 1},
            {"OSD1_FLTMODE_EN", "OSD1_FLTMODE_X", "OSD1_FLTMODE_Y", 1, 45, 3},
            {"OSD1_RSSI_EN", "OSD1_RSSI_X", "OSD1_RSSI_Y", 2, 1, 14},
            {"OSD1_HORIZON_EN", "OSD1_HORIZON_X", "OSD1_HORIZON_Y", 0, 10, 7},
        };
        m_harness->set("OSD_TYPE", 1);
        for (const Element &e : elements) {
            m_harness->set(e.en, e.enabled);
            m_harness->set(e.x, e.column);
            m_harness->set(e.y, e.row);
        }
    }
    m_controller = new OsdSettingsController(m_harness->env(), this, [](const QString &) {});
    m_controller->start(withParameters);
    emit installed();
}

void OsdFixture::uninstall() {
    // The controller was built on the harness's environment, so it goes first. Refusals, link
    // state and recorded writes vanish with the harness, and the next install() starts from a new
    // one.
    if (m_controller)
        m_controller->close();
    delete m_controller;
    m_controller = nullptr;
    m_harness.reset();
}

void OsdFixture::report(const QString &name, double value) {
    if (m_harness)
        m_harness->set(name.toLatin1().constData(), value);
}

void OsdFixture::refuseWrites(bool refuse) {
    if (m_harness)
        m_harness->answer = refuse ? paramtest::Answer::refuse : paramtest::Answer::confirm;
}

void OsdFixture::refuseWritesOf(const QString &name) {
    // Names add up until the harness is replaced; refuseWrites(false) does not take them off this
    // list.
    if (m_harness)
        m_harness->refused.append(name);
}

void OsdFixture::setLinkUp(bool up) {
    if (m_harness)
        m_harness->linkUp = up;
}

QStringList OsdFixture::writes() const {
    QStringList out;
    // Fixed to one decimal, so a written 23 reads "OSD1_ALTITUDE_X=23.0" and tests must compare
    // with that form.
    if (m_harness)
        for (const auto &[name, value] : m_harness->writes)
            out.append(name + u'=' + QString::number(value, 'f', 1));
    return out;
}

void OsdFixture::settle() { paramtest::pump(); }

QStringList OsdFixture::toasts() const {
    QStringList out;
    if (m_harness)
        for (const auto &t : m_harness->ui.toasts)
            out.append(t.message);
    return out;
}
