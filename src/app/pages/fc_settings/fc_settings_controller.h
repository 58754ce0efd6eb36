#pragma once

#include "pages/fc_settings/fc_tab_controller.h"

#include <reactive/observable_property.h>

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <memory>

// The flight-controller settings page: which tab is shown, whether the whole parameter list is
// being asked for, and the page's eight tab controllers. The tabs are made, in a fixed order, and
// started together when the page opens, whichever tab is shown; all are closed with the page.
class FcSettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its route")
    SV_PROPERTY(int, selectedTab, setSelectedTab, 0)
    SV_READONLY_PROPERTY(bool, isLoading, setIsLoading, false)

public:
    // Tab indexes, in the navigation column's order.
    enum Tab { Basic, Serial, Servo, Mode, Failsafe, Throw, Battery, Osd, TabCount };
    Q_ENUM(Tab)

    // env: the registered telemetry service and the connection service's link when not given.
    explicit FcSettingsController(ParamFieldEnv env = ParamFieldEnv::defaults());
    ~FcSettingsController() override;

    // The page opens (the registry's start hook runs it when the route makes the controller):
    // one full-list request when the record has no parameters, then every tab's initial fill.
    void onStart() { onInit(); }
    void onInit();
    void onClose();

    // The controller of a tab, or null for a tab this build does not have.
    Q_INVOKABLE FcTabController *tab(int index) const;

private:
    ParamFieldEnv m_env;
    std::array<FcTabController *, TabCount> m_tabs{};
    bool m_closed = false;
};
