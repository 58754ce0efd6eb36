#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <optional>

// Stored by position: the order is part of the stored format.
enum class CustomAlertType { greaterThan = 0, lessThan = 1, equals = 2 };

// A user-defined spoken alert. Stored as JSON inside the "customAlerts" setting.
struct CustomAlert {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString parameter MEMBER parameter)
    Q_PROPERTY(int type READ typeIndex)
    Q_PROPERTY(double threshold MEMBER threshold)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(bool enabled MEMBER enabled)

public:
    QString name;
    QString parameter;
    CustomAlertType type = CustomAlertType::greaterThan;
    double threshold = 0.0;
    QString message;
    bool enabled = true;

    int typeIndex() const { return static_cast<int>(type); }

    // Exactly the six keys, in the order name, parameter, type, threshold, message, enabled.
    QJsonObject toJson() const;
    // Strict: every key present with its type; "type" an existing position. Error text on failure.
    static std::optional<CustomAlert> fromJson(const QJsonObject &json, QString *error = nullptr);
    // The JSON array text of a list, each element in key order.
    static QString listToJson(const std::vector<CustomAlert> &alerts);

    bool operator==(const CustomAlert &) const = default;
};
Q_DECLARE_METATYPE(CustomAlert)
