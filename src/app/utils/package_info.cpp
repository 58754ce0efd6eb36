/*
 * Wraps two string literals supplied by the build into one value.
 */
#include "package_info.h"

#ifndef SKYVANE_VERSION_TEXT
#error "the build passes SKYVANE_VERSION_TEXT and SKYVANE_BUILD_NUMBER_TEXT"
#endif

PackageInfo PackageInfo::current() {
    return {QStringLiteral(SKYVANE_VERSION_TEXT), QStringLiteral(SKYVANE_BUILD_NUMBER_TEXT)};
}
