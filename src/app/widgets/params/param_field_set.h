#pragma once

#include "widgets/params/param_field.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <span>
#include <vector>

// One row of a page's parameter table: the field's id (what the page and its view call it), its
// names (alternates in order of preference; unused slots nullptr), its type and its value until
// the vehicle reports one.
struct ParamFieldSpec {
    const char *id;
    std::array<const char *, 3> names;
    ParamField::Type type;
    double initial = 0;
};

// The fields of one page, made from its table. The set follows the record's parameter list once
// for all its fields: on each change every field reads again, then `refreshed` fires once.
class ParamFieldSet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a page's controller")

public:
    ParamFieldSet(ParamFieldEnv env, std::span<const ParamFieldSpec> table, QObject *parent = nullptr);

    // The field of `id`, or nullptr (a QML view reads `fields.field("learn").value`).
    Q_INVOKABLE ParamField *field(const QString &id) const;
    // The field one of whose names is `name`, or nullptr.
    ParamField *byName(const QString &name) const;
    const std::vector<ParamField *> &fields() const { return m_fields; }
    // The values of the fields the vehicle has, by the name in use.
    QHash<QString, double> presentValues() const;
    // Stops following the record (a closing page).
    void stop();

signals:
    // After every field has read the record's latest change.
    void refreshed();

private:
    ParamFieldEnv m_env;
    std::vector<ParamField *> m_fields;
    QHash<QString, ParamField *> m_byId;
    QHash<QString, ParamField *> m_byName;
    QMetaObject::Connection m_follow;
};
