#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// The one typed door to the key-value store (an INI file in the per-user configuration folder).
// Reads before the store is open, or of an absent key, give the caller's default. Each write
// opens the store first when needed and answers whether the store took it.
class StorageUtil {
public:
    // Opens the store. Returns false with a reason when it cannot be opened.
    static bool init(QString *error = nullptr);
    static bool isOpen();
    static QString filePath();

    static bool getBool(const QString &key, bool defaultValue = false);
    static int getInt(const QString &key, int defaultValue = 0);
    static double getDouble(const QString &key, double defaultValue = 0.0);
    static QString getString(const QString &key, const QString &defaultValue = QString());
    // An absent key gives an empty list; the result is a copy the store never sees.
    static const QStringList getStringList(const QString &key);
    static bool containsKey(const QString &key);

    static bool setBool(const QString &key, bool value);
    static bool setInt(const QString &key, int value);
    static bool setDouble(const QString &key, double value);
    static bool setString(const QString &key, const QString &value);
    static bool setStringList(const QString &key, const QStringList &value);

    // Closes the store (tests).
    static void close();
    // Opens the store at a given file instead of the per-user one (tests); empty restores it.
    static void setFilePathOverride(const QString &path);

private:
    static bool write(const QString &key, const QVariant &value);
};
