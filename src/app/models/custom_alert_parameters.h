#pragma once

#include "models/telemetry_field.h"

#include <QString>
#include <QStringList>

#include <array>

// The flight values a custom alert can watch, in the order the alert editor offers them. An alert
// names its value by the display name it was given when it was made (in the interface language of
// that moment), so a stored name is matched against every language's names.
class CustomAlertParameters {
public:
    CustomAlertParameters() = delete;

    static constexpr int kCount = 8;
    static const std::array<TelemetryField::Id, kCount> &fields();
    // The display names in the current interface language, in the editor's order.
    static QStringList displayNames();
    // The position of a stored name: its match in the current language first, then in every
    // language's table; -1 when it names none of the values.
    static int positionOf(const QString &parameter);
};
