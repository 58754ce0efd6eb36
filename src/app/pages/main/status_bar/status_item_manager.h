#pragma once

#include "models/telemetry_field.h"

#include <reactive/observable.h>

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <span>

// The key-value store as the status items see it. The default goes to
// StorageUtil; tests hand in a store whose writes can answer false.
class StatusItemStore {
public:
    virtual ~StatusItemStore() = default;
    virtual QStringList getStringList(const QString &key) const;
    // The stored flag, or none.
    virtual std::optional<bool> getBool(const QString &key) const;
    virtual bool setStringList(const QString &key, const QStringList &value);
    virtual bool setBool(const QString &key, bool value);
};

// One configurable item of the status bar: the id it is stored under, the field
// it shows (and the one it shows instead when the user picks air speed or the
// absolute altitude), its icon colour's name, its decimals (-1: a whole number)
// and whether a tap opens a selector.
struct StatusItemDef {
    const char *id;
    TelemetryField::Id field;
    TelemetryField::Id alternative;
    const char *color;
    int decimals;
    bool tappable;
};

// The fifteen configurable items of the status bar: their ids and tables, and
// the user's order and visibility in the store. Every successful save or reset
// advances `updateTrigger`, which the bar's item area watches to rebuild.
class StatusItemManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    Q_PROPERTY(int updateTrigger READ updateTrigger NOTIFY updateTriggerChanged)

public:
    static constexpr const char *kOrderKey = "status_items_order";
    static constexpr int kItemCount = 15;

    // Entries of the icon table: a Material icon name and a colour name.
    struct IconEntry {
        QString icon;
        QString color;
    };
    using Visibility = QList<QPair<QString, bool>>;

    explicit StatusItemManager(StatusItemStore *store = nullptr, QObject *parent = nullptr);
    ~StatusItemManager() override;

    // The fifteen items in their default order; index: `defaultOrder()`'s.
    static std::span<const StatusItemDef> items();
    // The index of an id in items(), or -1.
    static int indexOf(const QString &id);
    // The fifteen ids in their default order.
    static const QStringList &defaultOrder();
    static QString visibilityKey(const QString &id) { return QStringLiteral("status_items_visibility_") + id; }
    // Known ids of `stored` in stored order, then the missing ones in default
    // order; an empty list gives the default order.
    static QStringList mergeOrder(const QStringList &stored);
    // id -> label key; id -> icon entry. Unknown ids give an empty key / none.
    static QString displayNameKey(const QString &id);
    static std::optional<IconEntry> iconEntry(const QString &id);
    // Colour of a colour name of the tables; unknown names give the theme's
    // primary colour.
    static QColor namedColor(const QString &name);

    QStringList getItemOrder() const;
    // Exactly the fifteen ids, in default order; true where nothing is stored.
    Visibility getItemVisibility() const;
    static bool isVisible(const Visibility &visibility, const QString &id);

    // Each answers whether every write answered true; only then the counter
    // advances. Writes already done stay (no rollback).
    bool saveItemOrder(const QStringList &ids);
    bool saveItemVisibility(const Visibility &visibility);
    // The default order, then true for each id in default order: 16 writes.
    bool resetToDefault();

    int updateTrigger() const { return m_updateTrigger; }

signals:
    void updateTriggerChanged();

private:
    void triggerUpdate();

    std::unique_ptr<StatusItemStore> m_ownStore;
    StatusItemStore *m_store;
    sv::Observable<int> m_updateTrigger{0};
};
