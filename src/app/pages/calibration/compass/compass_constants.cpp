/*
 * Keeps one table of orientation numbers with translated labels and hands it out either directly
 * or converted to variant records.
 */
#include "compass_constants.h"

#include "translations/app_translations.h"

#include <QVariantMap>

const std::vector<CompassConstants::Orientation> &CompassConstants::orientationOptions() {
    // The lambda runs once, on the first call, and C++ makes that initialisation thread-safe.
    // Later calls return a reference to the same vector, which lives until the program ends.
    static const std::vector<Orientation> options = [] {
        const auto trKey = [](const char *key) { return AppTranslations::tr(QString::fromLatin1(key)); };
        return std::vector<Orientation>{
            {0, trKey("ROTATION_NONE")},
            {1, trKey("ROTATION_YAW_45")},
            {2, trKey("ROTATION_YAW_90")},
            {3, trKey("ROTATION_YAW_135")},
            {4, trKey("ROTATION_YAW_180")},
            {5, trKey("ROTATION_YAW_225")},
            {6, trKey("ROTATION_YAW_270")},
            {7, trKey("ROTATION_YAW_315")},
            {8, trKey("ROTATION_ROLL_180")},
            {9, trKey("ROTATION_ROLL_180_YAW_45")},
            {10, trKey("ROTATION_ROLL_180_YAW_90")},
            {11, trKey("ROTATION_ROLL_180_YAW_135")},
            {12, trKey("ROTATION_PITCH_180")},
            {13, trKey("ROTATION_ROLL_180_YAW_225")},
            {14, trKey("ROTATION_ROLL_180_YAW_270")},
            {15, trKey("ROTATION_ROLL_180_YAW_315")},
        };
    }();
    return options;
}

// Builds a new list on each call, but from the shared table, so order, numbers and labels match
// orientationOptions().
QVariantList CompassConstants::orientationOptionsVariant() {
    QVariantList list;
    for (const Orientation &o : orientationOptions())
        list.append(QVariantMap{{QStringLiteral("value"), o.value}, {QStringLiteral("label"), o.label}});
    return list;
}
