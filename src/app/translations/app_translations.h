#pragma once

#include <QHash>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <utility>
#include <vector>

class QJSEngine;
class QQmlEngine;

// The translation tables ("en_US", "zh_CN") and the lookup every text of the interface goes
// through. Lookup of a key: the table of the current locale's "language_COUNTRY"; else the first
// table of the same language; else the fallback "en_US"; else the key itself. An empty text is a
// valid translation. Placeholders "@name" are filled by trParams; "{name}" and "%name%" forms by
// the caller right after the lookup.
class AppTranslations : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Translator)
    QML_SINGLETON
    Q_PROPERTY(QString localeName READ localeName NOTIFY localeChanged)
    Q_PROPERTY(int revision READ revision NOTIFY localeChanged)

public:
    using Table = QHash<QString, QString>;
    using Params = std::vector<std::pair<QString, QString>>;

    // The process-wide instance, with the tables compiled into the library.
    static AppTranslations &instance();
    // QML's singleton is this instance (the engine does not own it).
    static AppTranslations *create(QQmlEngine *, QJSEngine *);

    // Tables by locale name, in a stable order (en_US first).
    const std::vector<std::pair<QString, Table>> &keys() const { return m_tables; }

    static QString tr(const QString &key) { return instance().translate(key); }
    static QString trParams(const QString &key, const Params &params) {
        return fillAtParams(instance().translate(key), params);
    }

    QString translate(const QString &key) const;
    Q_INVOKABLE QString t(const QString &key) const { return translate(key); }

    // Replaces every "@name" by its value, in the order given.
    static QString fillAtParams(QString text, const Params &params);

    // The current locale; an invalid (C) locale means "no locale": keys show as themselves.
    QLocale locale() const { return m_locale; }
    bool hasLocale() const { return m_hasLocale; }
    QString localeName() const { return m_hasLocale ? m_locale.name() : QString(); }
    int revision() const { return m_revision; }
    void setLocale(const QLocale &locale);
    Q_INVOKABLE void setLocaleName(const QString &name) { setLocale(QLocale(name)); }
    void clearLocale();

    // Tests and tools: replace the tables.
    void setTables(std::vector<std::pair<QString, Table>> tables);
    // Loads every JSON file under a resource or disk folder laid out as <locale>/<area>.json. A file
    // that is not a JSON object is skipped and, with `unreadable`, reported there as "path error".
    static std::vector<std::pair<QString, Table>> loadTables(const QString &root, QStringList *unreadable = nullptr);
    // The compiled-in files skipped that way (the start-up logs them).
    const QStringList &unreadableTables() const { return m_unreadable; }

    QString fallbackLocaleName() const { return QStringLiteral("en_US"); }

signals:
    void localeChanged();

private:
    AppTranslations();
    const Table *table(const QString &name) const;

    std::vector<std::pair<QString, Table>> m_tables;
    QStringList m_unreadable;
    QLocale m_locale;
    bool m_hasLocale = false;
    int m_revision = 0;
};
