#include "parameter_metadata.h"

// The generated table is not in yet: no name has an entry.
const ParameterMetadataEntry *ParameterMetadata::find(QStringView name) {
    Q_UNUSED(name)
    return nullptr;
}

std::span<const ParameterMetadataEntry> ParameterMetadata::entries() { return {}; }

std::optional<QVariantMap> ParameterMetadata::getMetadata(const QString &name) {
    const ParameterMetadataEntry *e = find(name);
    if (!e)
        return std::nullopt;
    QVariantMap map;
    map.insert(QStringLiteral("description"), QString::fromUtf8(e->description));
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
