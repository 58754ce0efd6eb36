/*
 * Loads JSON translation tables and resolves text keys against them. The constructor registers the
 * compiled-in resources and fills m_tables, after which translate() reads only the tables and the
 * current locale. Each change of tables or locale raises m_revision before emitting localeChanged,
 * so a handler that reads the revision already sees the new value.
 */
#include "app_translations.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJSEngine>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

// Q_INIT_RESOURCE has to be used outside any namespace, hence this free function. Resources linked
// in from a static library are not registered without it, and ":/translations" would then list no
// folders.
static void initTranslationResources() { Q_INIT_RESOURCE(skyvane_translations); }

AppTranslations::AppTranslations() {
    initTranslationResources();
    m_tables = loadTables(QStringLiteral(":/translations"), &m_unreadable);
}

AppTranslations &AppTranslations::instance() {
    static AppTranslations *translations = new AppTranslations();
    return *translations;
}

AppTranslations *AppTranslations::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

std::vector<std::pair<QString, AppTranslations::Table>> AppTranslations::loadTables(const QString &root,
                                                                                    QStringList *unreadable) {
    std::vector<std::pair<QString, Table>> tables;
    const QDir dir(root);
    QStringList locales = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // The fallback table first: it is the reference for key checks.
    std::stable_sort(locales.begin(), locales.end(), [](const QString &a, const QString &b) {
        // True sorts above false, so "en_US" moves to the front, and the stable sort leaves the
        // other names in alphabetical order.
        return (a == QLatin1String("en_US")) > (b == QLatin1String("en_US"));
    });
    for (const QString &localeName : locales) {
        Table table;
        QDirIterator it(dir.filePath(localeName), {QStringLiteral("*.json")}, QDir::Files);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        // QDirIterator guarantees no order. Sorting fixes which file wins when two define the same
        // key: insert() overwrites, so the later path does.
        files.sort();
        for (const QString &path : files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            QJsonParseError error{};
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
            if (!doc.isObject()) {
                if (unreadable)
                    unreadable->append(path + QStringLiteral(" ") + error.errorString());
                continue;
            }
            const QJsonObject obj = doc.object();
            for (auto e = obj.begin(); e != obj.end(); ++e)
                table.insert(e.key(), e.value().toString());
        }
        tables.emplace_back(localeName, std::move(table));
    }
    return tables;
}

void AppTranslations::setTables(std::vector<std::pair<QString, Table>> tables) {
    m_tables = std::move(tables);
    ++m_revision;
    emit localeChanged();
}

// The pointer refers into m_tables and is invalid once setTables() replaces them.
const AppTranslations::Table *AppTranslations::table(const QString &name) const {
    for (const auto &[n, t] : m_tables)
        if (n == name)
            return &t;
    return nullptr;
}

QString AppTranslations::translate(const QString &key) const {
    if (!m_hasLocale)
        return key;
    // QLocale already maps deprecated codes (iw -> he, in -> id) to current ones.
    const QString name = m_locale.name(); // "language_COUNTRY"
    const QString language = name.section(QLatin1Char('_'), 0, 0);
    if (const Table *t = table(name); t && t->contains(key))
        return t->value(key);
    // With locale "zh_TW" and only a "zh_CN" table, the exact lookup finds nothing and this loop
    // matches on "zh".
    for (const auto &[n, t] : m_tables) {
        if (n.section(QLatin1Char('_'), 0, 0) == language) {
            if (t.contains(key))
                return t.value(key);
            break; // only the first table of that language is consulted
        }
    }
    if (const Table *t = table(fallbackLocaleName()); t && t->contains(key))
        return t->value(key);
    if (const Table *t = table(fallbackLocaleName().section(QLatin1Char('_'), 0, 0)); t && t->contains(key))
        return t->value(key);
    return key;
}

QString AppTranslations::fillAtParams(QString text, const Params &params) {
    // Replacements run one after another on the same text, so a value inserted early is itself
    // searched for the names that follow.
    for (const auto &[name, value] : params)
        text.replace(QLatin1Char('@') + name, value);
    return text;
}

void AppTranslations::setLocale(const QLocale &locale) {
    // m_hasLocale is checked too because clearLocale() leaves m_locale in place: setting the same
    // locale again after a clear must still notify.
    if (m_hasLocale && m_locale == locale)
        return;
    m_locale = locale;
    m_hasLocale = true;
    ++m_revision;
    emit localeChanged();
}

void AppTranslations::clearLocale() {
    m_hasLocale = false;
    ++m_revision;
    emit localeChanged();
}
