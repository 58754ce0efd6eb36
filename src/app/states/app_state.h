/*
 * Gives C++ and QML one shared view of the settings: C++ uses the getters and setters, QML uses
 * properties bound to the same functions and refreshed by the change signals. Construction is
 * private, so an object comes from instance(), from create() for the QML engine, or from
 * createForTest(). Language and custom alerts are read-only as properties and change through
 * methods, because they need more than a plain assignment. init() has to run before the values
 * reflect the store.
 */
#pragma once

#include "models/custom_alert.h"
#include "utils/map_source.h"

#include <reactive/observable.h>
#include <reactive/observable_list.h>

#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Forward declarations are enough, since create() only names pointers to these types; this keeps
// the engine headers out of every file that includes this one.
class QJSEngine;
class QQmlEngine;

// Stored as its locale text ("zh_CN", "en_US").
enum class Language { chinese = 0, english = 1 };

// The process-wide observable settings of the interface, the map, the status bar and the voice.
// Each field's name is its storage key. Until init() the fields hold their start values and
// nothing is stored; init() loads the store and from then on every change is written at once.
class AppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor trackLineColor READ trackLineColor WRITE updateTrackLineColor NOTIFY trackLineColorChanged)
    Q_PROPERTY(QString trackLineWidth READ trackLineWidth WRITE updateTrackLineWidth NOTIFY trackLineWidthChanged)
    Q_PROPERTY(QString aircraftIcon READ aircraftIcon WRITE updateAircraftIcon NOTIFY aircraftIconChanged)
    Q_PROPERTY(
        QString attitudeBallSize READ attitudeBallSize WRITE updateAttitudeBallSize NOTIFY attitudeBallSizeChanged)
    Q_PROPERTY(bool isVerticalStatusBar READ isVerticalStatusBar WRITE updateStatusBarOrientation NOTIFY
                   isVerticalStatusBarChanged)
    Q_PROPERTY(
        bool isStatusBarOnLeft READ isStatusBarOnLeft WRITE updateStatusBarPosition NOTIFY isStatusBarOnLeftChanged)
    Q_PROPERTY(bool attitudePitchInverted READ attitudePitchInverted WRITE updateAttitudePitchInverted NOTIFY
                   attitudePitchInvertedChanged)
    Q_PROPERTY(bool attitudeRollInverted READ attitudeRollInverted WRITE updateAttitudeRollInverted NOTIFY
                   attitudeRollInvertedChanged)
    Q_PROPERTY(bool useVectorMap READ useVectorMap WRITE updateUseVectorMap NOTIFY useVectorMapChanged)
    Q_PROPERTY(int mapSource READ mapSourceIndex WRITE updateMapSourceIndex NOTIFY mapSourceChanged)
    Q_PROPERTY(bool useRelativeAltitude READ useRelativeAltitude WRITE updateUseRelativeAltitude NOTIFY
                   useRelativeAltitudeChanged)
    Q_PROPERTY(bool useGroundSpeed READ useGroundSpeed WRITE updateUseGroundSpeed NOTIFY useGroundSpeedChanged)
    Q_PROPERTY(bool useRssi READ useRssi WRITE updateUseRssi NOTIFY useRssiChanged)
    Q_PROPERTY(int batteryCells READ batteryCells WRITE updateBatteryCells NOTIFY batteryCellsChanged)
    Q_PROPERTY(QString language READ languageCode NOTIFY languageChanged)
    Q_PROPERTY(bool isTtsEnabled READ isTtsEnabled WRITE updateTtsEnabled NOTIFY isTtsEnabledChanged)
    Q_PROPERTY(bool modeAnnounceEnabled READ modeAnnounceEnabled WRITE updateModeAnnounceEnabled NOTIFY
                   modeAnnounceEnabledChanged)
    Q_PROPERTY(bool armStateAnnounceEnabled READ armStateAnnounceEnabled WRITE updateArmStateAnnounceEnabled NOTIFY
                   armStateAnnounceEnabledChanged)
    Q_PROPERTY(QString ttsLanguage READ ttsLanguage WRITE updateTtsLanguage NOTIFY ttsLanguageChanged)
    Q_PROPERTY(double ttsSpeechRate READ ttsSpeechRate WRITE updateTtsSpeechRate NOTIFY ttsSpeechRateChanged)
    Q_PROPERTY(double ttsVolume READ ttsVolume WRITE updateTtsVolume NOTIFY ttsVolumeChanged)
    Q_PROPERTY(int alertInterval READ alertInterval WRITE updateAlertInterval NOTIFY alertIntervalChanged)
    Q_PROPERTY(QVariantList customAlerts READ customAlertsVariant NOTIFY customAlertsChanged)

public:
    // The one instance of the process.
    static AppState &instance();
    // QML's singleton is this instance (the engine does not own it).
    static AppState *create(QQmlEngine *, QJSEngine *);

    // Loads the store, then installs the write listeners. Runs once; later calls do nothing.
    void init();
    // Turns true at the start of init(), before the values are loaded, so a handler that runs
    // during loading already sees true.
    bool isInitialized() const { return m_initialized; }

    // The getters return plain values taken out of the observable fields. The listeners in
    // app_state.cpp take them as member pointers, so their return types must match the helper used
    // there, such as QString for storeString.
    QColor trackLineColor() const { return m_trackLineColor; }
    QString trackLineWidth() const { return m_trackLineWidth; }
    QString aircraftIcon() const { return m_aircraftIcon; }
    QString attitudeBallSize() const { return m_attitudeBallSize; }
    bool isVerticalStatusBar() const { return m_isVerticalStatusBar; }
    bool isStatusBarOnLeft() const { return m_isStatusBarOnLeft; }
    bool attitudePitchInverted() const { return m_attitudePitchInverted; }
    bool attitudeRollInverted() const { return m_attitudeRollInverted; }
    bool useVectorMap() const { return m_useVectorMap; }
    MapSource mapSource() const { return m_mapSource; }
    // The form used by QML and by the store. get() is needed because an enum class does not
    // convert to int by itself, so the enum value has to be taken out of its wrapper before the
    // cast.
    int mapSourceIndex() const { return static_cast<int>(m_mapSource.get()); }
    bool useRelativeAltitude() const { return m_useRelativeAltitude; }
    bool useGroundSpeed() const { return m_useGroundSpeed; }
    bool useRssi() const { return m_useRssi; }
    int batteryCells() const { return m_batteryCells; }
    Language language() const { return m_language; }
    // Gives QML the same text that is stored, "zh_CN" or "en_US", rather than the number of the
    // enumerator.
    QString languageCode() const { return localeText(m_language); }
    bool isTtsEnabled() const { return m_isTtsEnabled; }
    bool modeAnnounceEnabled() const { return m_modeAnnounceEnabled; }
    bool armStateAnnounceEnabled() const { return m_armStateAnnounceEnabled; }
    QString ttsLanguage() const { return m_ttsLanguage; }
    double ttsSpeechRate() const { return m_ttsSpeechRate; }
    double ttsVolume() const { return m_ttsVolume; }
    int alertInterval() const { return m_alertInterval; }
    // Read access for C++ without a copy. The reference is const so that changes go through the
    // methods below, which check the index.
    const sv::ObservableList<CustomAlert> &customAlerts() const { return m_customAlerts; }
    // The copy for QML, where each element is a CustomAlert wrapped in a QVariant.
    QVariantList customAlertsVariant() const;

    // These setters are defined through SV_OBSERVABLE_SETTER in app_state.cpp. The names do not
    // always follow the field: updateStatusBarOrientation sets isVerticalStatusBar and
    // updateStatusBarPosition sets isStatusBarOnLeft.
    void updateTrackLineColor(const QColor &v);
    void updateTrackLineWidth(const QString &v);
    void updateAircraftIcon(const QString &v);
    void updateAttitudeBallSize(const QString &v);
    // True means vertical.
    void updateStatusBarOrientation(bool v);
    // True means left.
    void updateStatusBarPosition(bool v);
    void updateAttitudePitchInverted(bool v);
    void updateAttitudeRollInverted(bool v);
    void updateUseVectorMap(bool v);
    // For C++ callers that already hold an enum value; it has no range check of its own, unlike
    // the index form that QML writes through.
    void updateMapSource(MapSource v);
    // Ignores a number outside the range, so the property then keeps its old value.
    void updateMapSourceIndex(int v);
    void updateUseRelativeAltitude(bool v);
    void updateUseGroundSpeed(bool v);
    void updateUseRssi(bool v);
    void updateBatteryCells(int v);
    void updateTtsEnabled(bool v);
    void updateModeAnnounceEnabled(bool v);
    void updateArmStateAnnounceEnabled(bool v);
    void updateTtsLanguage(const QString &v);
    void updateTtsSpeechRate(double v);
    void updateTtsVolume(double v);
    void updateAlertInterval(int v);

    // Sets the language, stores its locale text under "language" and switches the interface.
    Q_INVOKABLE void updateLanguage(Language language);
    // Lets QML choose the language by text, since the language property has no setter. A code that
    // starts with "zh" selects chinese and all others english.
    Q_INVOKABLE void updateLanguageCode(const QString &code);

    // This and the next method are neither invokable nor slots, so QML cannot call them; it can
    // only switch or remove alerts, by index.
    void addCustomAlert(const CustomAlert &alert);
    void updateCustomAlert(int index, const CustomAlert &alert);
    // The index is the position in customAlerts; one outside the list is ignored.
    Q_INVOKABLE void updateCustomAlertEnabled(int index, bool enabled);
    // Positions after the removed alert shift by one, so QML should take indexes from the
    // refreshed list.
    Q_INVOKABLE void removeCustomAlert(int index);

    // Source of the text that is stored, shown to QML and turned into a QLocale.
    // loadLanguageSettings() accepts exactly two parts joined by an underscore and tests the first
    // for "zh", so a new language has to keep that form and be added there.
    static QString localeText(Language language) {
        return language == Language::chinese ? QStringLiteral("zh_CN") : QStringLiteral("en_US");
    }
    // The device language: "zh" gives chinese, anything else english.
    static Language systemLanguage();

    // Tests: a fresh instance with start values (the process-wide one stays untouched).
    static std::unique_ptr<AppState> createForTest();

signals:
    // The signals have no arguments, and the store helpers take them as void (AppState::*)().
    // Adding an argument to one would break its connection there; receivers read the new value
    // through the getter.
    void trackLineColorChanged();
    void trackLineWidthChanged();
    void aircraftIconChanged();
    void attitudeBallSizeChanged();
    void isVerticalStatusBarChanged();
    void isStatusBarOnLeftChanged();
    void attitudePitchInvertedChanged();
    void attitudeRollInvertedChanged();
    void useVectorMapChanged();
    // Shared by the enum getter and the number getter, as both read the same field.
    void mapSourceChanged();
    void useRelativeAltitudeChanged();
    void useGroundSpeedChanged();
    void useRssiChanged();
    void batteryCellsChanged();
    // Not tied to a store write, unlike the other settings: its listener only sets the
    // translations again.
    void languageChanged();
    void isTtsEnabledChanged();
    void modeAnnounceEnabledChanged();
    void armStateAnnounceEnabledChanged();
    void ttsLanguageChanged();
    void ttsSpeechRateChanged();
    void ttsVolumeChanged();
    void alertIntervalChanged();
    // Raised by the list's notifier through the connection made in the constructor, not by a
    // setter.
    void customAlertsChanged();

private:
    // Private, so no second settings object arises by accident; createForTest() is the deliberate
    // exception.
    AppState();
    // Called by init() alone, ahead of setupListeners().
    void loadSettings();
    void loadLanguageSettings();
    void setupListeners();
    // Changes the field and signals, but does not store. It is private so that outside callers use
    // updateLanguage(), which also saves the choice.
    void setLanguageValue(Language language);
    static void applyInterfaceLocale(Language language);

    // Guards init() against a second run, which would connect the store listeners twice.
    bool m_initialized = false;
    // The start values below are what readers see before init() and in a test instance.
    // loadSettings() names its own defaults for missing keys, so changing a value here alone has
    // no effect once init() has run; this colour, for one, is written in both places.
    sv::Observable<QColor> m_trackLineColor{QColor::fromRgba(0xFF2196F3)};
    sv::Observable<QString> m_trackLineWidth{QStringLiteral("medium")};
    sv::Observable<QString> m_aircraftIcon{QStringLiteral("style1")};
    sv::Observable<QString> m_attitudeBallSize{QStringLiteral("medium")};
    sv::Observable<bool> m_isVerticalStatusBar{false};
    sv::Observable<bool> m_isStatusBarOnLeft{true};
    sv::Observable<bool> m_attitudePitchInverted{false};
    sv::Observable<bool> m_attitudeRollInverted{false};
    sv::Observable<bool> m_useVectorMap{false};
    // Holds only until loadSettings() replaces it with the stored position, or with position 1
    // when the key is missing.
    sv::Observable<MapSource> m_mapSource{MapSource::opentopomap};
    sv::Observable<bool> m_useRelativeAltitude{true};
    sv::Observable<bool> m_useGroundSpeed{true};
    sv::Observable<bool> m_useRssi{true};
    sv::Observable<int> m_batteryCells{4};
    // Also remains in force after loading when the stored text does not consist of two parts.
    sv::Observable<Language> m_language{Language::chinese};
    sv::Observable<bool> m_isTtsEnabled{true};
    sv::Observable<bool> m_modeAnnounceEnabled{true};
    sv::Observable<bool> m_armStateAnnounceEnabled{true};
    sv::Observable<QString> m_ttsLanguage{QString()};
    sv::Observable<double> m_ttsSpeechRate{0.5};
    sv::Observable<double> m_ttsVolume{1.0};
    sv::Observable<int> m_alertInterval{30};
    // A list type with its own notifier instead of an Observable, so that a change to one element
    // can be announced without replacing the whole list.
    sv::ObservableList<CustomAlert> m_customAlerts;
};
