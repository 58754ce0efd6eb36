#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The state of the USB test page: the last device count and the text of the last failure.
// Each query clears the failure first; a failed query keeps the previous count. Queries are not
// guarded against each other: the last answer to arrive wins.
class UsbTestPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int deviceCount READ deviceCount NOTIFY deviceCountChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    explicit UsbTestPageState(QObject *parent = nullptr);

    int deviceCount() const { return m_deviceCount; }
    QString errorMessage() const { return m_errorMessage; }

    Q_INVOKABLE void _checkUsbDevices();

signals:
    void deviceCountChanged();
    void errorMessageChanged();

private:
    void setErrorMessage(const QString &text);

    int m_deviceCount = 0;
    QString m_errorMessage;
};
