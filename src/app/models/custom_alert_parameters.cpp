/*
 * Keeps one ordered list of watchable flight values and translates between it and display names.
 * displayNames() and positionOf() both follow the order of fields(), so a position from one is
 * valid in the other.
 */
#include "custom_alert_parameters.h"

#include "translations/app_translations.h"

const std::array<TelemetryField::Id, CustomAlertParameters::kCount> &CustomAlertParameters::fields() {
    // A list shorter than kCount would still compile, with zero-valued ids filling the rest.
    static constexpr std::array<TelemetryField::Id, kCount> kFields{
        TelemetryField::AirSpeed,
        TelemetryField::GroundSpeed,
        TelemetryField::AbsoluteAltitude,
        TelemetryField::RelativeAltitude,
        TelemetryField::CellVoltage,
        TelemetryField::BarCurrent,
        TelemetryField::Rssi,
        TelemetryField::Satellites,
    };
    return kFields;
}

QStringList CustomAlertParameters::displayNames() {
    QStringList names;
    for (const TelemetryField::Id id : fields())
        names << AppTranslations::tr(TelemetryField::of(id).labelKeyText());
    return names;
}

int CustomAlertParameters::positionOf(const QString &parameter) {
    const AppTranslations &tr = AppTranslations::instance();
    // The current language goes first, so a text that another language uses for a different value
    // resolves to the one now on display.
    for (int i = 0; i < kCount; ++i)
        if (tr.translate(TelemetryField::of(fields()[i]).labelKeyText()) == parameter)
            return i;
    for (const auto &[locale, table] : tr.keys())
        for (int i = 0; i < kCount; ++i) {
            // A language table that lacks this label is skipped.
            const auto it = table.constFind(TelemetryField::of(fields()[i]).labelKeyText());
            if (it != table.constEnd() && *it == parameter)
                return i;
        }
    return -1;
}
