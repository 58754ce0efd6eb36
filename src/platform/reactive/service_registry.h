#pragma once

#include <QString>
#include <QStringList>

#include <concepts>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace sv {

// Services with a start and close lifecycle implement either hook; the registry calls them.
template <typename T>
concept HasStart = requires(T &t) {
    t.onStart();
};
template <typename T>
concept HasClose = requires(T &t) {
    t.onClose();
};

QString demangledTypeName(const std::type_info &info);

// Long-lived objects found by type. Three kinds of registration:
//  - permanent: kept for the whole run;
//  - registered: tied to the scope (route instance) open at registration time; closed and removed
//    when that scope closes;
//  - lazy: a factory run at the first lookup; the object then lives like a registered one. The
//    factory and the start hook run inside the scope of the registration, so whatever they
//    register belongs to that scope too and closes with it.
// A second registration of a type keeps the first; the new object is dropped unstarted.
// Registering an object with a start hook runs it before the registration returns.
//
// A scope can be closed at once (closeScope) or in two steps: detachScope takes its services out
// of the registry (no longer found, the type free for a new registration) and hands them over;
// they are closed and deleted when the holder closes them or is destroyed. The router uses this
// to close a route only after its page is gone and no call of its services is running.
class DetachedServices {
public:
    DetachedServices() = default;
    DetachedServices(DetachedServices &&) = default;
    DetachedServices &operator=(DetachedServices &&other) noexcept {
        if (this != &other) {
            close();
            m_items = std::move(other.m_items);
        }
        return *this;
    }
    DetachedServices(const DetachedServices &) = delete;
    DetachedServices &operator=(const DetachedServices &) = delete;
    ~DetachedServices() { close(); }

    // Runs the close hooks and deletes, in reverse registration order (each one closed, then deleted).
    void close();
    bool empty() const { return m_items.empty(); }
    QStringList names() const;

private:
    friend class ServiceRegistry;
    struct Item {
        QString name;
        std::shared_ptr<void> object;
        std::function<void()> close;
    };
    std::vector<Item> m_items; // already in closing order
};

class ServiceRegistry {
public:
    using ScopeId = int;
    static constexpr ScopeId kNoScope = 0;

    ServiceRegistry() = default;
    ~ServiceRegistry();
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;

    // The process-wide registry of the application.
    static ServiceRegistry &instance();

    template <typename T>
    T *put(std::unique_ptr<T> object, bool permanent = false) {
        if (T *existing = existingFor<T>())
            return existing;
        T *raw = object.get();
        adopt<T>(std::shared_ptr<void>(object.release(), [](void *p) { delete static_cast<T *>(p); }), raw, permanent);
        return raw;
    }

    template <typename T>
    T *putPermanent(std::unique_ptr<T> object) {
        return put<T>(std::move(object), true);
    }

    // Registers an object the registry does not own (a process-wide instance), permanently.
    template <typename T>
    T *putPermanentUnowned(T *object) {
        if (T *existing = existingFor<T>())
            return existing;
        adopt<T>(std::shared_ptr<void>(object, [](void *) {}), object, true);
        return object;
    }

    template <typename T>
    void lazyPut(std::function<std::unique_ptr<T>()> factory) {
        const std::type_index key(typeid(T));
        if (m_entries.count(key))
            return;
        Entry entry;
        entry.name = demangledTypeName(typeid(T));
        entry.scope = m_currentScope;
        entry.factory = [this, factory = std::move(factory), key](ScopeId scope) {
            // Created inside its own scope: what the factory and the start hook register closes with it.
            const ScopeId previous = m_currentScope;
            m_currentScope = scope;
            std::unique_ptr<T> object = factory();
            T *raw = object.get();
            auto it = m_entries.find(key);
            if (it == m_entries.end() || !raw) {
                m_currentScope = previous;
                return; // the scope closed while the factory ran, or it made nothing
            }
            it->second.object = std::shared_ptr<void>(object.release(), [](void *p) { delete static_cast<T *>(p); });
            if constexpr (HasClose<T>)
                it->second.close = [raw] { raw->onClose(); };
            if constexpr (HasStart<T>)
                raw->onStart();
            m_currentScope = previous;
        };
        m_entries.emplace(key, std::move(entry));
        m_order.push_back(key);
    }

    // The registered instance, creating a lazy one on first lookup; nullptr when none.
    template <typename T>
    T *find() {
        const std::type_index key(typeid(T));
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return nullptr;
        if (!it->second.object && it->second.factory) {
            auto factory = std::move(it->second.factory);
            it->second.factory = nullptr;
            factory(it->second.scope);
            it = m_entries.find(key);
            if (it == m_entries.end())
                return nullptr;
        }
        return static_cast<T *>(it->second.object.get());
    }

    template <typename T>
    bool isRegistered() const {
        return m_entries.count(std::type_index(typeid(T))) != 0;
    }

    // Whether a lazy registration has been created yet.
    template <typename T>
    bool isCreated() const {
        auto it = m_entries.find(std::type_index(typeid(T)));
        return it != m_entries.end() && it->second.object;
    }

    template <typename T>
    bool remove() {
        return removeKey(std::type_index(typeid(T)));
    }

    // Registrations made between open and close of a scope belong to it.
    ScopeId openScope();
    void setCurrentScope(ScopeId scope) { m_currentScope = scope; }
    ScopeId currentScope() const { return m_currentScope; }
    // Closes (in reverse registration order) and removes everything registered in the scope.
    void closeScope(ScopeId scope);
    // Removes everything registered in the scope and hands it over unclosed (see DetachedServices).
    DetachedServices detachScope(ScopeId scope);

    // Type names in registration order (diagnostics and tests).
    QStringList registrationOrder() const;

    // Closes and removes everything, permanent services included (tests, shutdown).
    void clear();

private:
    // The instance already registered for T (creating a lazy one), or nullptr.
    template <typename T>
    T *existingFor() {
        return m_entries.count(std::type_index(typeid(T))) ? find<T>() : nullptr;
    }
    // Records a new entry for T and runs its start hook.
    template <typename T>
    void adopt(std::shared_ptr<void> holder, T *raw, bool permanent) {
        Entry entry;
        entry.name = demangledTypeName(typeid(T));
        entry.permanent = permanent;
        entry.scope = permanent ? kNoScope : m_currentScope;
        entry.object = std::move(holder);
        if constexpr (HasClose<T>)
            entry.close = [raw] { raw->onClose(); };
        const std::type_index key(typeid(T));
        m_entries.emplace(key, std::move(entry));
        m_order.push_back(key);
        if constexpr (HasStart<T>)
            raw->onStart();
    }

    struct Entry {
        QString name;
        bool permanent = false;
        ScopeId scope = kNoScope;
        std::shared_ptr<void> object;
        std::function<void()> close;
        std::function<void(ScopeId)> factory;
    };
    bool removeKey(const std::type_index &key);

    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<std::type_index> m_order;
    ScopeId m_currentScope = kNoScope;
    ScopeId m_nextScope = 1;
};

} // namespace sv
