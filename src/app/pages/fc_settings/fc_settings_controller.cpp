/*
 * Builds the tab controllers of the settings page and opens and closes them together. onInit()
 * looks at the vehicle's record first, makes a single full-list request when it is empty, and
 * passes that decision to each tab's start(), so the tabs do not ask a second time. onClose()
 * walks the same array of child objects and also runs from the destructor.
 */
#include "fc_settings_controller.h"

#include "pages/fc_settings/basic_settings_controller.h"
#include "pages/fc_settings/battery_monitoring_controller.h"
#include "pages/fc_settings/failsafe_settings_controller.h"
#include "pages/fc_settings/mode_settings_controller.h"
#include "pages/fc_settings/osd_settings_controller.h"
#include "pages/fc_settings/serial_settings_controller.h"
#include "pages/fc_settings/servo_settings_controller.h"
#include "pages/fc_settings/throw_settings_controller.h"

#include "services/telemetry/telemetry_service.h"
#include "utils/future_util.h"

FcSettingsController::FcSettingsController(ParamFieldEnv env) : m_env(std::move(env)) {
    // Made in this order, which is also the order in which they start.
    m_tabs[Serial] = new SerialSettingsController(m_env, this);
    m_tabs[Servo] = new ServoSettingsController(m_env, this);
    m_tabs[Mode] = new ModeSettingsController(m_env, this);
    m_tabs[Failsafe] = new FailsafeSettingsController(m_env, this);
    m_tabs[Throw] = new ThrowSettingsController(m_env, this);
    m_tabs[Basic] = new BasicSettingsController(m_env, this);
    m_tabs[Osd] = new OsdSettingsController(m_env, this);
    m_tabs[Battery] = new BatteryMonitoringController(m_env, this);
}

FcSettingsController::~FcSettingsController() { onClose(); }

FcTabController *FcSettingsController::tab(int index) const {
    // TabCount is itself a value of the enum, so 8 gives null just as -1 does.
    return index >= 0 && index < TabCount ? m_tabs[std::size_t(index)] : nullptr;
}

void FcSettingsController::onInit() {
    if (!m_env.telemetry)
        return;
    // One request for the whole list when the record has none; the tabs wait for it.
    const bool requestAll = m_env.telemetry->telemetryData().parameters().size() == 0;
    if (requestAll) {
        // Raised before the request, so the handler that lowers it comes later; a failed request
        // lowers it too.
        setIsLoading(true);
        whenFinished(m_env.telemetry->requestParametersInit(), this, [this](QFuture<void>) { setIsLoading(false); });
    }
    for (Tab t : {Serial, Servo, Mode, Failsafe, Throw, Basic, Osd, Battery})
        if (FcTabController *c = m_tabs[t])
            c->start(requestAll);
}

void FcSettingsController::onClose() {
    if (m_closed)
        return;
    // Closing is final and takes effect once, whether the page or the destructor gets here first.
    m_closed = true;
    for (FcTabController *c : m_tabs)
        if (c)
            c->close();
}
