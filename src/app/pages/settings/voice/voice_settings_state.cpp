/*
 * Feeds the voice settings page: it turns the stored settings and the speech engine's language
 * list into bindable values and sends the page's edits to AppState. loadLanguages() starts one
 * asynchronous query whose answer, or the fallback, ends in setLanguages(), which fills two
 * parallel lists; chooseLanguage() maps a row of them back to a stored tag. The alert dialog is
 * driven by m_editIndex, set when it opens and read when it saves, and the delete question by
 * m_pendingDeleteIndex. close() makes an outstanding language answer stale by moving m_generation
 * on.
 */
#include "voice_settings_state.h"

#include "services/voice/voice_service.h"
#include "states/app_state.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"

#include <reactive/service_registry.h>

#include <algorithm>
#include <cmath>

VoiceSettingsState::VoiceSettingsState(QObject *parent)
    : VoiceSettingsState(AppState::instance(), sv::ServiceRegistry::instance().find<VoiceService>(), parent) {}

VoiceSettingsState::VoiceSettingsState(AppState &appState, VoiceService *voice, QObject *parent)
    : QObject(parent), m_appState(&appState), m_voice(voice),
      m_alerts(new sv::ObservableListModel<CustomAlert>(
          appState.customAlerts(), this,
          {{QByteArrayLiteral("description"),
            [](const CustomAlert &a) { return QVariant(CustomAlertEditor::describe(a)); }}})),
      m_editor(new CustomAlertEditor(this)) {
    // The index is computed from AppState on every read, so a language change made elsewhere has
    // to be passed on as this object's own signal.
    connect(m_appState, &AppState::ttsLanguageChanged, this, &VoiceSettingsState::languageIndexChanged);
    if (m_voice)
        connect(m_voice, &VoiceService::unspokenLanguageChanged, this, &VoiceSettingsState::noVoiceTextChanged);
    connect(&AppTranslations::instance(), &AppTranslations::localeChanged, this, [this] {
        emit noVoiceTextChanged();
        // The automatic entry's label is translated when the list is built.
        if (!m_languageLabels.isEmpty()) {
            // Only the first label depends on the locale: the others are the engine's tags or
            // fixed texts. While the list is still empty nothing needs replacing, because
            // setLanguages() translates the entry when it builds the list.
            m_languageLabels.first() = AppTranslations::tr(QStringLiteral("voice.settings.auto_language"));
            emit languagesChanged();
        }
    });
}

VoiceSettingsState::~VoiceSettingsState() = default;

QStringList VoiceSettingsState::fallbackLanguageValues() {
    return {QString(), QStringLiteral("zh-CN"), QStringLiteral("en-US")};
}

void VoiceSettingsState::loadLanguages() {
    if (m_languagesRequested)
        return;
    // Set before the call goes out, so a second request made while the first is still pending
    // returns at once.
    m_languagesRequested = true;
    if (!m_voice) {
        setLanguages({}, true);
        return;
    }
    // The callback keeps its own copy of the number; close() increments the field, so the two
    // differ and the late answer changes nothing.
    const int generation = ++m_generation;
    whenFinished(m_voice->tts().availableLanguages(), this, [this, generation](QFuture<QStringList> answer) {
        if (generation != m_generation)
            return;
        // A failed future counts as cancelled too: its error first.
        QString error = futureErrorText(answer);
        // A cancelled future without an error has no result to read, so it is given a text of its
        // own and takes the same path as a failure.
        if (error.isEmpty() && answer.isCanceled())
            error = QStringLiteral("no answer");
        const QStringList tags = error.isEmpty() && answer.resultCount() > 0 ? answer.result() : QStringList();
        if (!error.isEmpty())
            LogUtil::w(QStringLiteral("语音: cannot list the speech languages: ") + error);
        // An engine that answers with an empty list is treated like a failed one: the user still
        // gets the fallback entries, but nothing is logged.
        setLanguages(tags, tags.isEmpty());
    });
}

// Labels and values must stay the same length and in the same order, since a row number is used
// for both. With the tags "de-DE" and "fr-FR" the values become "", "de-DE", "fr-FR", so row 2
// stores "fr-FR".
void VoiceSettingsState::setLanguages(const QStringList &tags, bool fallback) {
    m_languageLabels = {AppTranslations::tr(QStringLiteral("voice.settings.auto_language"))};
    m_languageValues = {QString()};
    if (fallback) {
        // These two labels follow the order of fallbackLanguageValues(), whose first entry is the
        // automatic one already added above.
        m_languageLabels << QStringLiteral("中文 (简体)") << QStringLiteral("English (US)");
        m_languageValues = fallbackLanguageValues();
    } else {
        m_languageLabels << tags;
        m_languageValues << tags;
    }
    // Cleared before the signals, because languageIndex() answers -1 for as long as it is set.
    m_loadingLanguages = false;
    emit languagesChanged();
    emit languageIndexChanged();
}

int VoiceSettingsState::languageIndex() const {
    if (m_loadingLanguages)
        return -1;
    return static_cast<int>(m_languageValues.indexOf(m_appState->ttsLanguage()));
}

QString VoiceSettingsState::noVoiceText() const {
    if (!m_voice || m_voice->unspokenLanguage().isEmpty())
        return {};
    return AppTranslations::trParams(QStringLiteral("voice.settings.no_voice"),
                                     {{QStringLiteral("language"), m_voice->unspokenLanguage()}});
}

void VoiceSettingsState::chooseLanguage(int index) {
    // Also covers a choice made before the lists are filled: the size is then 0 and every index is
    // refused.
    if (index < 0 || index >= m_languageValues.size())
        return;
    m_appState->updateTtsLanguage(m_languageValues.at(index));
}

// Rounds in whole tenths and limits the result before dividing: 0.34 gives 3.4, then 3, then 0.3;
// 0 is raised to 0.1 and 7 is cut to 1.0. A NaN or an infinity of either sign gives 0.1.
double VoiceSettingsState::snapToTenth(double value) {
    if (!std::isfinite(value))
        return 0.1;
    return std::clamp(std::round(value * 10.0), 1.0, 10.0) / 10.0;
}

void VoiceSettingsState::setSpeechRate(double value) { m_appState->updateTtsSpeechRate(snapToTenth(value)); }

void VoiceSettingsState::setVolume(double value) { m_appState->updateTtsVolume(snapToTenth(value)); }

void VoiceSettingsState::setAlertInterval(double seconds) {
    // Here a non-finite value leaves the stored interval alone. It has to be stopped before the
    // cast, as converting NaN to int is undefined. Finite values are rounded first: 9.6 and 3 both
    // give 10, 75 gives 60.
    if (!std::isfinite(seconds))
        return;
    m_appState->updateAlertInterval(static_cast<int>(std::clamp(std::round(seconds), 10.0, 60.0)));
}

void VoiceSettingsState::setAlertDialogOpen(bool open) {
    if (m_alertDialogOpen == open)
        return;
    m_alertDialogOpen = open;
    emit alertDialogOpenChanged();
}

void VoiceSettingsState::showAddCustomAlertDialog() {
    m_editIndex = -1;
    m_editor->startNew();
    setAlertDialogOpen(true);
}

void VoiceSettingsState::showEditCustomAlertDialog(int index) {
    const auto &alerts = m_appState->customAlerts();
    if (index < 0 || index >= alerts.size())
        return;
    // The row is remembered because the editor receives only the alert; saveCustomAlert() needs
    // the index to know which entry to replace, and takes -1 as "add a new one".
    m_editIndex = index;
    m_editor->startEdit(alerts.at(index));
    setAlertDialogOpen(true);
}

bool VoiceSettingsState::saveCustomAlert() {
    // A repeated save after a successful one finds the dialog closed and stops here, so the same
    // alert is not added twice.
    if (!m_alertDialogOpen)
        return false;
    const std::optional<CustomAlert> alert = m_editor->finish();
    if (!alert)
        return false;
    if (m_editIndex < 0)
        m_appState->addCustomAlert(*alert);
    else
        m_appState->updateCustomAlert(m_editIndex, *alert);
    setAlertDialogOpen(false);
    return true;
}

void VoiceSettingsState::cancelCustomAlertDialog() { setAlertDialogOpen(false); }

void VoiceSettingsState::showDeleteCustomAlertDialog(int index) {
    // Asking again about the same row emits nothing, while another valid row replaces the open
    // question.
    if (index < 0 || index >= m_appState->customAlerts().size() || index == m_pendingDeleteIndex)
        return;
    m_pendingDeleteIndex = index;
    emit pendingDeleteIndexChanged();
}

void VoiceSettingsState::answerDelete(bool confirmed) {
    const int index = m_pendingDeleteIndex;
    if (index < 0)
        return;
    // The question is closed before the row is removed, so whatever reacts to the removal no
    // longer sees a pending index that points at a deleted or shifted row.
    m_pendingDeleteIndex = -1;
    emit pendingDeleteIndexChanged();
    if (confirmed)
        m_appState->removeCustomAlert(index);
}

void VoiceSettingsState::setCustomAlertEnabled(int index, bool enabled) {
    m_appState->updateCustomAlertEnabled(index, enabled);
}

void VoiceSettingsState::close() {
    ++m_generation;
    setAlertDialogOpen(false);
}
