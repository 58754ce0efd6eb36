#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// One flight-controller parameter as received (or as built by the configuration pages).
// An immutable value: changes go through copyWith.
class Parameter {
    Q_GADGET
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(double value READ value CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(double min READ min CONSTANT)
    Q_PROPERTY(double max READ max CONSTANT)
    Q_PROPERTY(int type READ type CONSTANT)

public:
    Parameter() = default;
    Parameter(QString name, double value, QString description, double min, double max, int type)
        : m_name(std::move(name)), m_value(value), m_description(std::move(description)), m_min(min), m_max(max),
          m_type(type) {}

    const QString &name() const { return m_name; } // parameter id, e.g. "FLTMODE_CH"
    double value() const { return m_value; }
    const QString &description() const { return m_description; }
    double min() const { return m_min; }
    double max() const { return m_max; }
    int type() const { return m_type; } // MAV_PARAM_TYPE as received

    // Same name, value and type, the given description; min and max replaced where given.
    Parameter copyWith(const QString &description, std::optional<double> min = std::nullopt,
                       std::optional<double> max = std::nullopt) const {
        return Parameter(m_name, m_value, description, min.value_or(m_min), max.value_or(m_max), m_type);
    }

    bool operator==(const Parameter &o) const {
        return m_name == o.m_name && m_value == o.m_value && m_description == o.m_description && m_min == o.m_min &&
               m_max == o.m_max && m_type == o.m_type;
    }
    bool operator!=(const Parameter &o) const { return !(*this == o); }

private:
    QString m_name;
    double m_value = 0;
    QString m_description;
    double m_min = 0;
    double m_max = 0;
    int m_type = 0;
};

Q_DECLARE_METATYPE(Parameter)
