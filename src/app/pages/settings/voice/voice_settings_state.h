#pragma once

#include "custom_alert_editor.h"
#include "models/custom_alert.h"

#include <reactive/observable_list_model.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "states/app_state.h"

class VoiceService;

// The state of the voice settings page, created by the page and closed with it. The settings
// themselves are AppState's: the page shows them and writes every change straight back (a slider
// on every step, snapped to its grid). Here: the speech-language entries, asked once of the speech
// engine, the alert list's rows, the alert dialog's editor and the delete question.
class VoiceSettingsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppState *appState READ appState CONSTANT)
    Q_PROPERTY(bool isLoadingLanguages READ isLoadingLanguages NOTIFY languagesChanged)
    // The drop-down's entries: labels as shown, values as stored ("" is the automatic entry).
    Q_PROPERTY(QStringList languageLabels READ languageLabels NOTIFY languagesChanged)
    Q_PROPERTY(QStringList languageValues READ languageValues NOTIFY languagesChanged)
    // The entry of the stored language; -1 while loading or when the engine does not list it.
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY languageIndexChanged)
    // Translated notice when no engine speaks the speech language; empty while one does.
    Q_PROPERTY(QString noVoiceText READ noVoiceText NOTIFY noVoiceTextChanged)
    Q_PROPERTY(QAbstractItemModel *alerts READ alerts CONSTANT)
    Q_PROPERTY(CustomAlertEditor *editor READ editor CONSTANT)
    Q_PROPERTY(bool alertDialogOpen READ alertDialogOpen NOTIFY alertDialogOpenChanged)
    // The row whose deletion is being asked about; -1 when no question is open.
    Q_PROPERTY(int pendingDeleteIndex READ pendingDeleteIndex NOTIFY pendingDeleteIndexChanged)

public:
    // Settings and speech from the process (AppState, the registry's VoiceService).
    explicit VoiceSettingsState(QObject *parent = nullptr);
    // voice: the service whose engine lists the languages; none gives the fallback entries.
    VoiceSettingsState(AppState &appState, VoiceService *voice, QObject *parent = nullptr);
    ~VoiceSettingsState() override;

    AppState *appState() const { return m_appState; }
    bool isLoadingLanguages() const { return m_loadingLanguages; }
    QStringList languageLabels() const { return m_languageLabels; }
    QStringList languageValues() const { return m_languageValues; }
    int languageIndex() const;
    QString noVoiceText() const;
    QAbstractItemModel *alerts() const { return m_alerts; }
    CustomAlertEditor *editor() const { return m_editor; }
    bool alertDialogOpen() const { return m_alertDialogOpen; }
    int pendingDeleteIndex() const { return m_pendingDeleteIndex; }

    // Asks the engine for its languages (once per page); the answer arrives later.
    Q_INVOKABLE void loadLanguages();
    Q_INVOKABLE void chooseLanguage(int index);
    // Slider positions: rate and volume snapped to tenths in 0.1..1.0, the interval to whole
    // seconds in 10..60.
    Q_INVOKABLE void setSpeechRate(double value);
    Q_INVOKABLE void setVolume(double value);
    Q_INVOKABLE void setAlertInterval(double seconds);
    static double snapToTenth(double value);

    Q_INVOKABLE void showAddCustomAlertDialog();
    Q_INVOKABLE void showEditCustomAlertDialog(int index);
    // Stores the editor's alert and closes the dialog; an unacceptable field keeps it open.
    Q_INVOKABLE bool saveCustomAlert();
    Q_INVOKABLE void cancelCustomAlertDialog();
    Q_INVOKABLE void showDeleteCustomAlertDialog(int index);
    Q_INVOKABLE void answerDelete(bool confirmed);
    Q_INVOKABLE void setCustomAlertEnabled(int index, bool enabled);

    // The page has gone: a language answer still on its way is dropped.
    Q_INVOKABLE void close();

    // The fallback entries: "" (automatic), "zh-CN", "en-US".
    static QStringList fallbackLanguageValues();

signals:
    void languagesChanged();
    void languageIndexChanged();
    void noVoiceTextChanged();
    void alertDialogOpenChanged();
    void pendingDeleteIndexChanged();

private:
    void setLanguages(const QStringList &tags, bool fallback);
    void setAlertDialogOpen(bool open);

    AppState *m_appState;
    QPointer<VoiceService> m_voice;
    bool m_loadingLanguages = true;
    bool m_languagesRequested = false;
    int m_generation = 0;
    QStringList m_languageLabels;
    QStringList m_languageValues;
    sv::ObservableListModel<CustomAlert> *m_alerts;
    CustomAlertEditor *m_editor;
    bool m_alertDialogOpen = false;
    int m_editIndex = -1;
    int m_pendingDeleteIndex = -1;
};
