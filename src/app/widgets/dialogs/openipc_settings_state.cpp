/*
 * Carries a dialog's choices from the stored values to a single result, and lets a host own the
 * dialog's life. Choices stay in memory until save() stores them; save() and dismiss() both end in
 * finish(), which emits finished once. The host answers that signal by letting go of the state
 * and, after a save, calling settingsSaved().
 */
#include "openipc_settings_state.h"

#include "translations/app_translations.h"
#include "utils/log_util.h"
#include "utils/storage_util.h"
#include "utils/ui_util.h"

namespace {
QString key20() { return QStringLiteral("dialog.openipc.bandwidth.20"); }
QString key40() { return QStringLiteral("dialog.openipc.bandwidth.40"); }
} // namespace

OpenipcSettingsState::OpenipcSettingsState(QObject *parent) : QObject(parent) {
    m_channel.assign(StorageUtil::getInt(channelStoreKey(), kDefaultChannel));
    m_bandwidthKey.assign(StorageUtil::getInt(bandwidthStoreKey(), kDefaultBandwidth) == 20 ? key20() : key40());
}

SV_OBSERVABLE_SETTER(OpenipcSettingsState, setChannel, m_channel, int, channelChanged)
SV_OBSERVABLE_SETTER(OpenipcSettingsState, setBandwidthKey, m_bandwidthKey, const QString &, bandwidthKeyChanged)

QList<int> OpenipcSettingsState::channels() {
    return {36,  40,  44,  48,  52,  56,  60,  64,  100, 104, 108, 112, 116,
            120, 124, 128, 132, 136, 140, 144, 149, 153, 157, 161, 165};
}

QStringList OpenipcSettingsState::bandwidthKeys() { return {key20(), key40()}; }

int OpenipcSettingsState::bandwidthFor(const QString &key) { return key == key20() ? 20 : 40; }

void OpenipcSettingsState::chooseChannel(int channel) { setChannel(channel); }

void OpenipcSettingsState::chooseBandwidth(const QString &key) {
    // An unknown key is ignored, because bandwidthFor() would turn it into 40.
    if (bandwidthKeys().contains(key))
        setBandwidthKey(key);
}

void OpenipcSettingsState::save() {
    // finish() has its own guard; this one keeps a repeated Save from writing to the store again.
    if (m_finished)
        return;
    const int channel = m_channel;
    const int bandwidth = bandwidthFor(m_bandwidthKey);
    // The && stops at the first failure, so the bandwidth is written only once the channel was
    // stored.
    const bool stored =
        StorageUtil::setInt(channelStoreKey(), channel) && StorageUtil::setInt(bandwidthStoreKey(), bandwidth);
    if (!stored) {
        // The link still gets the choice; the user learns it will not be there next time.
        LogUtil::d(QStringLiteral("保存OpenIPC设置失败"));
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("dialog.openipc.save_failed")));
    }
    finish(true, channel, bandwidth);
}

void OpenipcSettingsState::dismiss() { finish(false, 0, 0); }

void OpenipcSettingsState::finish(bool saved, int channel, int bandwidth) {
    if (m_finished)
        return;
    // Set before the signal, so a handler that calls save() or dismiss() returns at once.
    m_finished = true;
    emit finished(saved, channel, bandwidth);
}

void OpenipcSettingsHost::openSettings() {
    if (m_settings)
        return;
    UiUtil::instance().dismissAll();
    m_settings = new OpenipcSettingsState(this);
    connect(m_settings, &OpenipcSettingsState::finished, this, [this](bool saved, int channel, int bandwidth) {
        OpenipcSettingsState *done = m_settings;
        // Cleared before the signal, so handlers see no dialog and openSettings() can already make
        // a new one.
        m_settings = nullptr;
        emit settingsDialogChanged();
        if (done)
            done->deleteLater();
        if (saved)
            settingsSaved(channel, bandwidth);
    });
    emit settingsDialogChanged();
}

// Does nothing by default; a host overrides it to act on the saved values.
void OpenipcSettingsHost::settingsSaved(int, int) {}
