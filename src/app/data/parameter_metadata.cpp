/*
 * Finds parameter documentation in a compiled-in table by binary search. find() does the search,
 * and getMetadata() and description() go through it, so the three accept the same names: exact
 * case, 1 to 16 UTF-16 units. The result is right only while the table is sorted in the order
 * compareName() applies.
 */
#include "parameter_metadata.h"

#include "parameter_metadata_table.h"

#include <algorithm>

namespace {

// ArduPilot parameter names are at most 16 characters; a longer name has no entry.
constexpr qsizetype kLongestName = 16;

// Orders `name` (UTF-16) against a table name (ASCII) as their code units compare; negative when
// `name` sorts first. The table is sorted by the same order.
int compareName(QStringView name, const char *tableName) {
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Plain char may be signed; without the cast a byte above 127 would turn negative and sort
        // wrongly.
        const auto t = static_cast<unsigned char>(tableName[i]);
        // The table name ended first, so the longer `name` sorts after it: "RC10" against "RC1"
        // gives 1.
        if (t == 0)
            return 1;
        const char16_t c = name[i].unicode();
        if (c != t)
            return c < t ? -1 : 1;
    }
    // The loop met no terminator, so this index is still inside the table name. If that name goes
    // on, `name` is its prefix and sorts first: "RC1" against "RC10" gives -1.
    return tableName[name.size()] == 0 ? 0 : -1;
}

} // namespace

const ParameterMetadataEntry *ParameterMetadata::find(QStringView name) {
    if (name.isEmpty() || name.size() > kLongestName)
        return nullptr;
    const std::span<const ParameterMetadataEntry> table = entries();
    // The comparator receives the entry first but compareName() takes the name first, hence "> 0"
    // for "entry sorts before name".
    const auto it =
        std::lower_bound(table.begin(), table.end(), name,
                         [](const ParameterMetadataEntry &e, QStringView n) { return compareName(n, e.name) > 0; });
    // lower_bound gives an insertion point even for an absent name, so equality is checked here,
    // after ruling out the end, which must not be dereferenced.
    if (it == table.end() || compareName(name, it->name) != 0)
        return nullptr;
    return &*it;
}

std::span<const ParameterMetadataEntry> ParameterMetadata::entries() {
    return {kParameterMetadataTable, kParameterMetadataTableSize};
}

std::optional<QVariantMap> ParameterMetadata::getMetadata(const QString &name) {
    const ParameterMetadataEntry *e = find(name);
    if (!e)
        return std::nullopt;
    QVariantMap map;
    map.insert(QStringLiteral("description"), QString::fromUtf8(e->description));
    // Both limits go in even when they are 0 and 0, the mark for no documented range.
    map.insert(QStringLiteral("min"), e->min);
    map.insert(QStringLiteral("max"), e->max);
    if (e->hasUnits())
        map.insert(QStringLiteral("units"), QString::fromUtf8(e->units));
    if (e->hasValues()) {
        QVariantList values; // ordered as documented: a list of {key, label} pairs
        for (const ParameterMetadataValue &v : e->valueList())
            values.append(QVariantMap{{QStringLiteral("key"), qint64(v.key)},
                                      {QStringLiteral("label"), QString::fromUtf8(v.label)}});
        map.insert(QStringLiteral("values"), values);
    }
    if (e->hasBitmask()) {
        QVariantList bits;
        for (const ParameterMetadataBit &b : e->bitList())
            bits.append(QVariantMap{{QStringLiteral("bit"), int(b.bit)},
                                    {QStringLiteral("label"), QString::fromUtf8(b.label)}});
        map.insert(QStringLiteral("bitmask"), bits);
    }
    return map;
}

QString ParameterMetadata::description(const QString &name) {
    const ParameterMetadataEntry *e = find(name);
    return e ? QString::fromUtf8(e->description) : QString();
}
