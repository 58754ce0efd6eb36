#pragma once

#include <reactive/observable.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The OpenIPC link settings dialog: the radio channel and the channel bandwidth, read from the
// settings store when the dialog opens and written back only on Save. The bandwidth is held as
// its label's translation key; any stored value but 20 shows as 40 MHz. A stored channel that is
// not one of the offered ones is kept as it is.
class OpenipcSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by openSettings")
    Q_PROPERTY(int channel READ channel NOTIFY channelChanged)
    Q_PROPERTY(QString bandwidthKey READ bandwidthKey NOTIFY bandwidthKeyChanged)
    Q_PROPERTY(QList<int> channels READ channels CONSTANT)
    Q_PROPERTY(QStringList bandwidthKeys READ bandwidthKeys CONSTANT)

public:
    static constexpr int kDefaultChannel = 140;
    static constexpr int kDefaultBandwidth = 20;
    static QString channelStoreKey() { return QStringLiteral("openipc_channel"); }
    static QString bandwidthStoreKey() { return QStringLiteral("openipc_bandwidth"); }

    // Reads the stored values (defaults 140 and 20).
    explicit OpenipcSettingsState(QObject *parent = nullptr);

    int channel() const { return m_channel; }
    QString bandwidthKey() const { return m_bandwidthKey; }
    static QList<int> channels();
    static QStringList bandwidthKeys();
    // The bandwidth in MHz a label key stands for: 20 for the 20 MHz key, else 40.
    static int bandwidthFor(const QString &key);

    Q_INVOKABLE void chooseChannel(int channel);
    Q_INVOKABLE void chooseBandwidth(const QString &key);
    // Stores the channel, then the bandwidth, and finishes with them.
    Q_INVOKABLE void save();
    // Close icon, Cancel or a tap outside: finishes without a result.
    Q_INVOKABLE void dismiss();

signals:
    void channelChanged();
    void bandwidthKeyChanged();
    // Once: saved, or left without saving (then channel and bandwidth mean nothing).
    void finished(bool saved, int channel, int bandwidth);

private:
    void setChannel(int v);
    void setBandwidthKey(const QString &v);
    void finish(bool saved, int channel, int bandwidth);

    sv::Observable<int> m_channel{kDefaultChannel};
    sv::Observable<QString> m_bandwidthKey;
    bool m_finished = false;
};

// What opens the settings dialog: the OpenIPC page and the floating window. While a dialog is
// open `settingsDialog` holds its state (the view shows it); when it finishes it goes again and a
// Save is handed to settingsSaved.
class OpenipcSettingsHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(OpenipcSettingsState *settingsDialog READ settingsDialog NOTIFY settingsDialogChanged)

public:
    using QObject::QObject;
    OpenipcSettingsState *settingsDialog() const { return m_settings; }

    // Closes the toasts on screen and opens the dialog; nothing while it is open already.
    Q_INVOKABLE void openSettings();

signals:
    void settingsDialogChanged();

protected:
    virtual void settingsSaved(int channel, int bandwidth);

private:
    QPointer<OpenipcSettingsState> m_settings;
};
