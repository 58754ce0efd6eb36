#pragma once

#include <QString>

// What the running application is: its version text and build number, fixed when it was built
// (the project version and the SKYVANE_BUILD_NUMBER cache entry).
struct PackageInfo {
    QString version;
    QString buildNumber;

    static PackageInfo current();
};
