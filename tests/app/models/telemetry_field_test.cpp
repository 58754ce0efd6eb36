// The one table of telemetry fields the screens show: every row is named in both languages, and
// every reader moves exactly when the record signal the row names fires.
#include "models/telemetry_data.h"
#include "models/telemetry_field.h"
#include "translations/app_translations.h"

#include "support/telemetry_writes.h"

#include <gtest/gtest.h>

#include <QGeoCoordinate>
#include <QMetaMethod>

#include <cmath>
#include <map>
#include <variant>
#include <vector>

namespace {

using D = TelemetryData;
using testsupport::kTelemetryWrites;
using testsupport::TelemetryWrite;
using Value = std::variant<double, QString>;

// Signals counted by their index in the record's meta-object.
int indexOf(TelemetryField::Signal signal) { return QMetaMethod::fromSignal(signal).methodIndex(); }

Value read(const TelemetryField &field, const D &d) {
    if (field.read)
        return field.read(d);
    return field.readText(d);
}

// Equal, counting not-a-number (a position not yet known) as equal to itself.
bool same(const Value &a, const Value &b) {
    if (std::holds_alternative<double>(a) && std::holds_alternative<double>(b) && std::isnan(std::get<double>(a)))
        return std::isnan(std::get<double>(b));
    return a == b;
}

TEST(TelemetryFieldTable, EveryRowIsTranslatedAndItsReaderFollowsItsSignal) {
    const AppTranslations &tr = AppTranslations::instance();
    const auto table = [&tr](const char *locale) -> const AppTranslations::Table * {
        for (const auto &[name, keys] : tr.keys())
            if (name == QLatin1String(locale))
                return &keys;
        return nullptr;
    };
    const AppTranslations::Table *en = table("en_US");
    const AppTranslations::Table *zh = table("zh_CN");
    ASSERT_TRUE(en && zh);

    const auto fields = TelemetryField::all();
    ASSERT_EQ(fields.size(), size_t(TelemetryField::Count));
    for (int i = 0; i < TelemetryField::Count; ++i) {
        const TelemetryField &f = fields[size_t(i)];
        SCOPED_TRACE(f.labelKey);
        EXPECT_EQ(f.id, i) << "rows in the order of their ids";
        EXPECT_EQ(&TelemetryField::of(f.id), &f);
        for (const char *key : {f.labelKey, f.unitKey}) {
            if (!key)
                continue;
            EXPECT_TRUE(en->contains(QString::fromLatin1(key))) << key << " in English";
            EXPECT_TRUE(zh->contains(QString::fromLatin1(key))) << key << " in Chinese";
        }
        EXPECT_FALSE(f.iconText().isEmpty());
        EXPECT_FALSE(f.read && f.readText) << "one reader at most";
        if (f.read || f.readText) {
            ASSERT_NE(f.changed, nullptr) << "a reader needs the signal that moves it";
            bool writable = false;
            for (const TelemetryWrite &w : kTelemetryWrites)
                writable = writable || w.signal == f.changed;
            EXPECT_TRUE(writable) << "the test has no write for this row's signal";
        }
    }

    // Write each field in turn. A reader may move only when its own signal fires, and must move
    // whenever it does.
    TelemetryWriter writer;
    D &data = writer.data();
    // Every field assigned once first: a field's first assignment notifies even when it keeps its
    // value, and writes that move several fields together assign the others as they are.
    for (const TelemetryWrite &w : kTelemetryWrites)
        w.write(writer, 0);
    std::map<int, int> fired;
    for (const TelemetryWrite &w : kTelemetryWrites)
        QObject::connect(&data, w.signal, &data, [&fired, signal = indexOf(w.signal)] { ++fired[signal]; });
    // Two rounds, so that each flag is written both ways.
    for (int round = 0; round < 2; ++round) {
        for (const TelemetryWrite &w : kTelemetryWrites) {
            const int step = int(&w - kTelemetryWrites) * 2 + 1 + round;
            std::vector<Value> before;
            for (const TelemetryField &f : fields)
                before.push_back(f.read || f.readText ? read(f, data) : Value());
            fired.clear();
            w.write(writer, step);
            ASSERT_EQ(fired[indexOf(w.signal)], 1) << "the write itself moves its field";
            for (const TelemetryField &f : fields) {
                if (!f.read && !f.readText)
                    continue;
                SCOPED_TRACE(f.labelKey);
                const bool moved = !same(read(f, data), before[size_t(f.id)]);
                const bool signalled = fired[indexOf(f.changed)] > 0;
                EXPECT_EQ(moved, signalled)
                    << "signalled " << signalled << ", moved " << moved << " on write #" << (&w - kTelemetryWrites);
            }
        }
    }
}

} // namespace
