/*
 * Turns a page's table of specs into ParamField objects and indexes them by id and by name. One
 * connection to the record's parameter list drives them all: its handler refreshes the fields in
 * table order and emits refreshed last, so a listener sees the whole set up to date. Without a
 * telemetry service in the environment that connection isn't made.
 */
#include "param_field_set.h"

#include "services/telemetry/telemetry_service.h"

ParamFieldSet::ParamFieldSet(ParamFieldEnv env, std::span<const ParamFieldSpec> table, QObject *parent)
    : QObject(parent), m_env(std::move(env)) {
    m_fields.reserve(table.size());
    for (const ParamFieldSpec &spec : table) {
        QStringList names;
        for (const char *name : spec.names)
            if (name)
                names << QString::fromLatin1(name);
        const QString id = QString::fromLatin1(spec.id);
        auto *field = new ParamField(m_env, id, names, spec.type, spec.initial, this);
        Q_ASSERT_X(!m_byId.contains(id), "ParamFieldSet", "two fields with one id");
        m_fields.push_back(field);
        m_byId.insert(id, field);
        // A name listed in two rows leads to the later field, since insert replaces the earlier
        // entry.
        for (const QString &name : std::as_const(names))
            m_byName.insert(name, field);
    }
    if (m_env.telemetry)
        m_follow = connect(m_env.telemetry->telemetryData().parameters().notifier(),
                           &sv::ObservableListSignals::changed, this, [this] {
                               for (ParamField *field : m_fields)
                                   field->refresh();
                               emit refreshed();
                           });
}

ParamField *ParamFieldSet::field(const QString &id) const { return m_byId.value(id, nullptr); }

ParamField *ParamFieldSet::byName(const QString &name) const { return m_byName.value(name, nullptr); }

QHash<QString, double> ParamFieldSet::presentValues() const {
    QHash<QString, double> values;
    for (const ParamField *field : m_fields)
        if (field->present())
            values.insert(field->name(), field->value());
    return values;
}

// When nothing was connected, m_follow is a default connection and disconnecting it has no effect.
void ParamFieldSet::stop() { disconnect(m_follow); }
