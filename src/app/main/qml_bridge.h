#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Small QML-facing helpers of the shell: the store the privacy page writes and the way out.
class ShellBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Shell)
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE bool storeBool(const QString &key, bool value);
    Q_INVOKABLE bool storedBool(const QString &key) const;
    // The device language as the interface locale: "zh_CN" for a Chinese device, else "en_US".
    Q_INVOKABLE QString deviceLocaleName() const;
    Q_INVOKABLE void quit();
};
