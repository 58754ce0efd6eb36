/*
 * Keeps one process-wide QSettings object on an INI file and offers typed access to it. Getters do
 * not open the store: while it is closed they see an invalid value and return the default. Setters
 * share one write routine, which opens the store on first use and syncs after every value.
 */
#include "storage_util.h"

#include "utils/log_util.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace {
std::unique_ptr<QSettings> g_store;
QString g_pathOverride;

QVariant read(const QString &key) {
    if (!g_store)
        return {};
    return g_store->value(key);
}
} // namespace

QString StorageUtil::filePath() {
    if (!g_pathOverride.isEmpty())
        return g_pathOverride;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/skyvane.ini");
}

bool StorageUtil::init(QString *error) {
    if (g_store)
        return true;
    const QString path = filePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("cannot create settings folder ") + folder;
        return false;
    }
    auto store = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // The object becomes the shared store only after this check, so a failed init() leaves the
    // store closed and a later call tries again.
    if (store->status() != QSettings::NoError) {
        if (error)
            *error = QStringLiteral("cannot read settings file ") + path;
        return false;
    }
    g_store = std::move(store);
    return true;
}

bool StorageUtil::isOpen() { return g_store != nullptr; }

void StorageUtil::close() { g_store.reset(); }

void StorageUtil::setFilePathOverride(const QString &path) {
    // init() returns early while a store is open, so without closing first the new path would be
    // ignored.
    close();
    g_pathOverride = path;
}

bool StorageUtil::getBool(const QString &key, bool defaultValue) {
    const QVariant v = read(key);
    // Only a missing key gives the default; a stored text follows QVariant's rules, where "0",
    // "false" and empty text are false and other text is true.
    return v.isValid() ? v.toBool() : defaultValue;
}

int StorageUtil::getInt(const QString &key, int defaultValue) {
    bool ok = false;
    // An invalid value and a text that is not a number both clear ok, so either one gives the
    // default.
    const int value = read(key).toInt(&ok);
    return ok ? value : defaultValue;
}

double StorageUtil::getDouble(const QString &key, double defaultValue) {
    bool ok = false;
    const double value = read(key).toDouble(&ok);
    return ok ? value : defaultValue;
}

QString StorageUtil::getString(const QString &key, const QString &defaultValue) {
    const QVariant v = read(key);
    return v.isValid() ? v.toString() : defaultValue;
}

const QStringList StorageUtil::getStringList(const QString &key) {
    const QVariant v = read(key);
    return v.isValid() ? v.toStringList() : QStringList();
}

bool StorageUtil::containsKey(const QString &key) { return g_store && g_store->contains(key); }

bool StorageUtil::write(const QString &key, const QVariant &value) {
    if (!g_store && !init())
        return false;
    g_store->setValue(key, value);
    // setValue() only changes the copy in memory; syncing here lets the status below reflect the
    // attempt to write the file.
    g_store->sync();
    return g_store->status() == QSettings::NoError;
}

bool StorageUtil::setBool(const QString &key, bool value) { return write(key, value); }
bool StorageUtil::setInt(const QString &key, int value) { return write(key, value); }
bool StorageUtil::setDouble(const QString &key, double value) { return write(key, value); }
bool StorageUtil::setString(const QString &key, const QString &value) { return write(key, value); }
bool StorageUtil::setStringList(const QString &key, const QStringList &value) { return write(key, value); }
