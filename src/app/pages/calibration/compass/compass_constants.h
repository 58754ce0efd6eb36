#pragma once

#include <QString>
#include <QVariantList>

#include <vector>

// The sixteen board orientations offered for external compasses (ArduPilot rotation numbers).
class CompassConstants {
public:
    struct Orientation {
        int value;
        QString label;
    };
    // Built at first use; the labels stay in the language that was current then.
    static const std::vector<Orientation> &orientationOptions();
    // The same list for QML: {"value", "label"} records.
    static QVariantList orientationOptionsVariant();
};
