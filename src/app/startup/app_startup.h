#pragma once

#include <QString>

#include <functional>

// The start-up of the application library, before the first page: platform configuration,
// key-value store, tile cache, refresh rate, stored language. Each step is a function so tests
// can make one fail.
class AppStartup {
public:
    using Step = std::function<bool(QString *error)>;
    struct Steps {
        Step landscapeOnly;
        Step immersiveMode;
        std::function<void()> overlayStyle;
        Step storageInit;
        Step mapCacheInit;
        Step highestRefreshRate;
    };
    // The real steps of this platform.
    static Steps platformSteps();

    // Runs the system configuration, then the basic utilities. On failure logs
    // "基础服务初始化失败: " + error and returns false: no page must be shown then.
    static bool initBasicServices(const Steps &steps);

    // "/home" once the privacy consent is stored, else "/privacy".
    static QString initialRoute();

    // Applies the text stored under "language" to the interface locale ("" = device locale).
    static void applyStoredLanguage();

private:
    static bool initSystemConfig(const Steps &steps, QString *error);
    static bool initBasicUtils(const Steps &steps, QString *error);
};
