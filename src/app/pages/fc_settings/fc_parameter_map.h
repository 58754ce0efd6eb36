#pragma once

#include "models/parameter.h"

#include <QHash>
#include <QString>

#include <optional>

// A settings tab's own copy of the vehicle's parameters of a name rule (every SERIALn_BAUD, every
// TKOFF_…), by name. Entries are added or replaced, never removed, so the tab keeps showing the
// last values when the record is cleared (a dropped link).
class FcParameterMap {
public:
    // Puts every parameter of `list` whose name `owns` accepts; true when there was any.
    template <typename List, typename Rule>
    bool copyFrom(const List &list, Rule owns) {
        bool any = false;
        for (const Parameter &p : list) {
            if (!owns(p.name()))
                continue;
            m_parameters.insert(p.name(), p);
            any = true;
        }
        return any;
    }
    void put(const Parameter &p) { m_parameters.insert(p.name(), p); }
    std::optional<Parameter> get(const QString &name) const {
        const auto it = m_parameters.constFind(name);
        if (it == m_parameters.constEnd())
            return std::nullopt;
        return *it;
    }
    qsizetype size() const { return m_parameters.size(); }
    const QHash<QString, Parameter> &all() const { return m_parameters; }

private:
    QHash<QString, Parameter> m_parameters;
};
