/*
 * Builds a VersionInfo from the manifest object, refusing a value of the wrong JSON type instead
 * of converting it, and turns build numbers from text into integers for comparison.
 */
#include "version_info.h"

#include <stdexcept>

namespace {

QString textOf(const QJsonObject &json, const char *key) {
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return {};
    // A buildNumber of 121 written as a JSON number is refused too: toString would give empty text
    // for it, which would later count as build 0.
    if (!v.isString())
        throw std::runtime_error(std::string("manifest key ") + key + " is not a text");
    return v.toString();
}

} // namespace

VersionInfo VersionInfo::fromJson(const QJsonObject &json) {
    VersionInfo info;
    info.buildNumber = textOf(json, "buildNumber");
    info.downloadUrl = textOf(json, "downloadUrl");
    const QJsonValue force = json.value(QLatin1String("isForceUpdate"));
    if (!force.isUndefined() && !force.isNull()) {
        if (!force.isBool())
            throw std::runtime_error("manifest key isForceUpdate is not a bool");
        info.isForceUpdate = force.toBool();
    }
    info.updateDescription = textOf(json, "updateDescription");
    info.cnUpdateDescription = textOf(json, "cnUpdateDescription");
    return info;
}

QString VersionInfo::getLocalizedDescription(bool chinese) const {
    return chinese && !cnUpdateDescription.isEmpty() ? cnUpdateDescription : updateDescription;
}

// "121" gives 121, while "1.2.3" or text beyond the 64-bit range gives 0.
qint64 buildNumberValue(const QString &text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}
