/*
 * Turns custom alerts into JSON and back. fromJson() checks the whole object before it builds an
 * alert, so a caller gets a complete alert or none. listToJson() takes its values from toJson()
 * but puts the text together itself, with a fixed key order and number format.
 */
#include "custom_alert.h"

#include <QJsonArray>
#include <QJsonDocument>

QJsonObject CustomAlert::toJson() const {
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("parameter"), parameter);
    o.insert(QStringLiteral("type"), typeIndex());
    o.insert(QStringLiteral("threshold"), threshold);
    o.insert(QStringLiteral("message"), message);
    o.insert(QStringLiteral("enabled"), enabled);
    return o;
}

std::optional<CustomAlert> CustomAlert::fromJson(const QJsonObject &json, QString *error) {
    // Lets each check below refuse in one statement; the reason is written only if the caller
    // passed a place for it.
    auto fail = [error](const QString &why) -> std::optional<CustomAlert> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // A missing key reads as an undefined value, which is not a string either, so absence and a
    // wrong type are refused alike.
    for (const char *key : {"name", "parameter", "message"})
        if (!json.value(QLatin1String(key)).isString())
            return fail(QStringLiteral("'%1' is not a string").arg(QLatin1String(key)));
    if (!json.value(QLatin1String("enabled")).isBool())
        return fail(QStringLiteral("'enabled' is not a bool"));
    const QJsonValue type = json.value(QLatin1String("type"));
    // toInt() yields 0 for a number that is not whole or does not fit an int, so 1.5 is compared
    // with 0 and refused, while 2.0 equals 2 and passes.
    if (!type.isDouble() || type.toDouble() != static_cast<double>(type.toInt()))
        return fail(QStringLiteral("'type' is not an int"));
    // Must come before the cast to the enum below. The upper bound is the last enumerator, so a
    // type added after `equals` is refused until this line names it.
    if (type.toInt() < 0 || type.toInt() > static_cast<int>(CustomAlertType::equals))
        return fail(QStringLiteral("'type' %1 is not a valid position").arg(type.toInt()));
    if (!json.value(QLatin1String("threshold")).isDouble())
        return fail(QStringLiteral("'threshold' is not a number"));

    CustomAlert alert;
    alert.name = json.value(QLatin1String("name")).toString();
    alert.parameter = json.value(QLatin1String("parameter")).toString();
    alert.type = static_cast<CustomAlertType>(type.toInt());
    alert.threshold = json.value(QLatin1String("threshold")).toDouble();
    alert.message = json.value(QLatin1String("message")).toString();
    alert.enabled = json.value(QLatin1String("enabled")).toBool();
    return alert;
}

QString CustomAlert::listToJson(const std::vector<CustomAlert> &alerts) {
    // QJsonObject sorts its keys, so the text is written by hand to keep the field order.
    QStringList items;
    for (const CustomAlert &a : alerts) {
        QStringList fields;
        const QJsonObject o = a.toJson();
        for (const char *key : {"name", "parameter", "type", "threshold", "message", "enabled"}) {
            // A JSON document holds an array or object at its top level, so the single value is
            // wrapped in an array and the brackets are cut off again: ["Low"] becomes "Low". Qt
            // thereby does the quoting and escaping.
            QJsonArray wrap{o.value(QLatin1String(key))};
            QString value = QString::fromUtf8(QJsonDocument(wrap).toJson(QJsonDocument::Compact));
            value = value.mid(1, value.size() - 2);
            // A threshold is always written with a fraction part ("30.0", never "30").
            if (qstrcmp(key, "threshold") == 0 && !value.contains(QLatin1Char('.')) &&
                !value.contains(QLatin1Char('e')))
                value += QStringLiteral(".0");
            // Both texts go in with one arg() call: with two chained calls, a "%2" inside a user's
            // message could be taken for a placeholder.
            fields << QStringLiteral("\"%1\":%2").arg(QLatin1String(key), value);
        }
        items << QLatin1Char('{') + fields.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    // An empty list gives "[]".
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}
