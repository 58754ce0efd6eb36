/*
 * Keeps the registry's entries and takes them down in reverse registration order, so later
 * services close before the earlier ones they may use. The map holds the entries and m_order their
 * sequence; both are changed together. A scope is either closed on the spot or moved into a
 * DetachedServices, which closes it later.
 */
#include "service_registry.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>

namespace sv {

// Cuts everything up to the last "::", so sv::QtScheduler becomes QtScheduler. If demangling
// fails, the raw name is used.
QString demangledTypeName(const std::type_info &info) {
    int status = 0;
    char *name = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
    QString result = QString::fromLatin1(status == 0 && name ? name : info.name());
    std::free(name);
    const int sep = result.lastIndexOf(QLatin1String("::"));
    return sep >= 0 ? result.mid(sep + 2) : result;
}

ServiceRegistry::~ServiceRegistry() { clear(); }

ServiceRegistry &ServiceRegistry::instance() {
    static ServiceRegistry registry;
    return registry;
}

// Only hands out a number; registrations join the scope once setCurrentScope() is called with it.
ServiceRegistry::ScopeId ServiceRegistry::openScope() { return m_nextScope++; }

bool ServiceRegistry::removeKey(const std::type_index &key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return false;
    // Out of the map and the order before the close hook runs, so the hook no longer finds this
    // service and may itself change the registry.
    Entry entry = std::move(it->second);
    m_entries.erase(it);
    m_order.erase(std::remove(m_order.begin(), m_order.end(), key), m_order.end());
    if (entry.object && entry.close)
        entry.close();
    entry.object.reset();
    return true;
}

void ServiceRegistry::closeScope(ScopeId scope) {
    if (scope == kNoScope)
        return;
    // Keys are collected first because removeKey() edits m_order. One that a close hook has
    // already removed is simply not found again.
    std::vector<std::type_index> victims;
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        const Entry &e = m_entries.at(*it);
        if (!e.permanent && e.scope == scope)
            victims.push_back(*it);
    }
    for (const auto &key : victims)
        removeKey(key);
}

DetachedServices ServiceRegistry::detachScope(ScopeId scope) {
    DetachedServices detached;
    if (scope == kNoScope)
        return detached;
    std::vector<std::type_index> victims;
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        const Entry &e = m_entries.at(*it);
        if (!e.permanent && e.scope == scope)
            victims.push_back(*it);
    }
    for (const auto &key : victims) {
        auto it = m_entries.find(key);
        Entry entry = std::move(it->second);
        m_entries.erase(it);
        m_order.erase(std::remove(m_order.begin(), m_order.end(), key), m_order.end());
        // A lazy service that was never created has nothing to close and is just dropped.
        if (entry.object)
            detached.m_items.push_back({entry.name, std::move(entry.object), std::move(entry.close)});
    }
    return detached;
}

void DetachedServices::close() {
    // Taken out first: a close hook that ends up here again finds nothing left to do.
    std::vector<Item> items;
    items.swap(m_items);
    for (auto &item : items) {
        if (item.close)
            item.close();
        item.object.reset();
    }
}

QStringList DetachedServices::names() const {
    QStringList names;
    for (const auto &item : m_items)
        names << item.name;
    return names;
}

QStringList ServiceRegistry::registrationOrder() const {
    QStringList names;
    for (const auto &key : m_order)
        names << m_entries.at(key).name;
    return names;
}

void ServiceRegistry::clear() {
    // Reads the last key afresh each time, so services registered by a close hook are removed too.
    while (!m_order.empty())
        removeKey(m_order.back());
    m_currentScope = kNoScope;
}

} // namespace sv
