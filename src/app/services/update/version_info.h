#pragma once

#include <QJsonObject>
#include <QString>

// The published update manifest: the newest build's number (an integer written as text), a
// download address that is kept but never opened, whether the update is mandatory, and the
// release notes in the default language and in Chinese.
struct VersionInfo {
    QString buildNumber;
    QString downloadUrl;
    bool isForceUpdate = false;
    QString updateDescription;
    QString cnUpdateDescription;

    // Absent or null keys take the empty text or false; a key of another JSON type throws
    // std::runtime_error naming the key.
    static VersionInfo fromJson(const QJsonObject &json);
    // The Chinese notes when the interface is Chinese and they are not empty, else the default ones.
    QString getLocalizedDescription(bool chinese) const;
};

// A build number as an integer; anything that is not one (empty text included) counts as 0.
qint64 buildNumberValue(const QString &text);
