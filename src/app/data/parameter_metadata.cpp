#include "parameter_metadata.h"

std::optional<QVariantMap> ParameterMetadata::getMetadata(const QString &name) {
    Q_UNUSED(name)
    return std::nullopt;
}

QString ParameterMetadata::description(const QString &name) {
    const std::optional<QVariantMap> entry = getMetadata(name);
    return entry ? entry->value(QStringLiteral("description")).toString() : QString();
}
