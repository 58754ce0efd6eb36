/*
 * Puts a failsafe controller on a recording parameter harness that QML tests can fill and read.
 * install() fills the harness before it builds and starts the controller, then emits installed()
 * so that bindings fetch the new one. report() changes values behind a running controller, while
 * writeCount() and lastWrite() read what was written.
 */
#include "failsafe_fixture.h"

#include "app/widgets/params/param_field_harness.h"
#include "pages/fc_settings/failsafe_settings_controller.h"

#include <limits>

FailsafeFixture::FailsafeFixture(QObject *parent) : QObject(parent) {}

FailsafeFixture::~FailsafeFixture() { uninstall(); }

QObject *FailsafeFixture::controller() const { return m_controller; }

void FailsafeFixture::install(const QVariantMap &params) {
    uninstall();
    m_harness = std::make_unique<paramtest::Harness>();
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        m_harness->set(it.key().toLatin1().constData(), it.value().toDouble());
    m_controller = new FailsafeSettingsController(m_harness->env(), this);
    m_controller->start(false);
    emit installed();
}

void FailsafeFixture::uninstall() {
    // The controller was built on the harness's env(), so it goes before the harness. Deleting
    // null does nothing, which lets install() and the destructor call this at any time.
    delete m_controller;
    m_controller = nullptr;
    m_harness.reset();
}

void FailsafeFixture::report(const QString &name, double value) {
    if (m_harness)
        m_harness->set(name.toLatin1().constData(), value);
}

int FailsafeFixture::writeCount() const { return m_harness ? int(m_harness->writes.size()) : 0; }

double FailsafeFixture::lastWrite(const QString &name) const {
    if (m_harness)
        for (auto it = m_harness->writes.crbegin(); it != m_harness->writes.crend(); ++it)
            if (it->first == name)
                return it->second;
    return std::numeric_limits<double>::quiet_NaN();
}

void FailsafeFixture::settle() { paramtest::pump(); }
