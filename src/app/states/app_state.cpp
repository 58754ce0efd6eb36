/*
 * Holds the settings in observable fields, reads them from the key-value store at start and writes
 * them back as they change. init() sets the order: loadSettings() fills the fields through the
 * ordinary setters, then setupListeners() connects change signals to store writes, so loading does
 * not write the loaded values back through those listeners. After that a setter changes its field,
 * the field's signal fires and the listener saves the current value. The language takes a path of
 * its own, since updateLanguage() writes the store and switches the translations itself. Custom
 * alerts live in one observable list, saved as a single JSON text.
 */
#include "app_state.h"

#include "translations/app_translations.h"
#include "utils/log_util.h"
#include "utils/storage_util.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

// Each of these lines ties a setter to its field and its change signal. Saving is not named here:
// it hangs on the signal, through setupListeners(). A new setting therefore needs a line here, a
// load line in loadSettings() and a listener in setupListeners() under the same key.
SV_OBSERVABLE_SETTER(AppState, updateTrackLineColor, m_trackLineColor, const QColor &, trackLineColorChanged)
SV_OBSERVABLE_SETTER(AppState, updateTrackLineWidth, m_trackLineWidth, const QString &, trackLineWidthChanged)
SV_OBSERVABLE_SETTER(AppState, updateAircraftIcon, m_aircraftIcon, const QString &, aircraftIconChanged)
SV_OBSERVABLE_SETTER(AppState, updateAttitudeBallSize, m_attitudeBallSize, const QString &, attitudeBallSizeChanged)
SV_OBSERVABLE_SETTER(AppState, updateStatusBarOrientation, m_isVerticalStatusBar, bool, isVerticalStatusBarChanged)
SV_OBSERVABLE_SETTER(AppState, updateStatusBarPosition, m_isStatusBarOnLeft, bool, isStatusBarOnLeftChanged)
SV_OBSERVABLE_SETTER(AppState, updateAttitudePitchInverted, m_attitudePitchInverted, bool, attitudePitchInvertedChanged)
SV_OBSERVABLE_SETTER(AppState, updateAttitudeRollInverted, m_attitudeRollInverted, bool, attitudeRollInvertedChanged)
SV_OBSERVABLE_SETTER(AppState, updateUseVectorMap, m_useVectorMap, bool, useVectorMapChanged)
SV_OBSERVABLE_SETTER(AppState, updateMapSource, m_mapSource, MapSource, mapSourceChanged)
SV_OBSERVABLE_SETTER(AppState, updateUseRelativeAltitude, m_useRelativeAltitude, bool, useRelativeAltitudeChanged)
SV_OBSERVABLE_SETTER(AppState, updateUseGroundSpeed, m_useGroundSpeed, bool, useGroundSpeedChanged)
SV_OBSERVABLE_SETTER(AppState, updateUseRssi, m_useRssi, bool, useRssiChanged)
SV_OBSERVABLE_SETTER(AppState, updateBatteryCells, m_batteryCells, int, batteryCellsChanged)
SV_OBSERVABLE_SETTER(AppState, setLanguageValue, m_language, Language, languageChanged)
SV_OBSERVABLE_SETTER(AppState, updateTtsEnabled, m_isTtsEnabled, bool, isTtsEnabledChanged)
SV_OBSERVABLE_SETTER(AppState, updateModeAnnounceEnabled, m_modeAnnounceEnabled, bool, modeAnnounceEnabledChanged)
SV_OBSERVABLE_SETTER(AppState, updateArmStateAnnounceEnabled, m_armStateAnnounceEnabled, bool,
                     armStateAnnounceEnabledChanged)
SV_OBSERVABLE_SETTER(AppState, updateTtsLanguage, m_ttsLanguage, const QString &, ttsLanguageChanged)
SV_OBSERVABLE_SETTER(AppState, updateTtsSpeechRate, m_ttsSpeechRate, double, ttsSpeechRateChanged)
SV_OBSERVABLE_SETTER(AppState, updateTtsVolume, m_ttsVolume, double, ttsVolumeChanged)
SV_OBSERVABLE_SETTER(AppState, updateAlertInterval, m_alertInterval, int, alertIntervalChanged)

AppState::AppState() {
    // The list reports changes through its own notifier, so this link is what makes
    // customAlertsChanged fire. It is made in the constructor, so the signal works before init()
    // as well; only the saving waits for setupListeners().
    connect(m_customAlerts.notifier(), &sv::ObservableListSignals::changed, this, &AppState::customAlertsChanged);
}

// Created on the first call and never deleted, so the reference stays valid until the process
// ends, even while other static objects are being destroyed.
AppState &AppState::instance() {
    static AppState *state = new AppState();
    return *state;
}

AppState *AppState::create(QQmlEngine *, QJSEngine *) {
    // Ownership is set before the pointer reaches the engine. Otherwise the engine could delete
    // the object when it shuts down, and instance() would go on returning a dangling reference.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

// Uses new directly because the constructor is private and std::make_unique could not reach it.
// The caller owns the result, and init() has not been run on it.
std::unique_ptr<AppState> AppState::createForTest() { return std::unique_ptr<AppState>(new AppState()); }

// Entry point for QML, which handles the map source as a number. A number below 0 or above
// opentopomap is dropped without a change or a signal, so the cast never produces a value beyond
// those bounds.
void AppState::updateMapSourceIndex(int v) {
    if (v >= 0 && v <= static_cast<int>(MapSource::opentopomap))
        updateMapSource(static_cast<MapSource>(v));
}

// Builds a new list of copies on each call, so QML holds a snapshot: editing it does not alter the
// stored alerts. customAlertsChanged tells QML to read it again.
QVariantList AppState::customAlertsVariant() const {
    QVariantList list;
    for (const CustomAlert &a : m_customAlerts)
        list << QVariant::fromValue(a);
    return list;
}

// Only the language part of the system locale counts, so script and territory make no difference:
// Chinese as used in Taiwan gives chinese too.
Language AppState::systemLanguage() {
    return QLocale::system().language() == QLocale::Chinese ? Language::chinese : Language::english;
}

// Touches only the translations, neither the field nor the store, so callers have to take care of
// those two themselves.
void AppState::applyInterfaceLocale(Language language) {
    AppTranslations::instance().setLocale(QLocale(localeText(language)));
}

// The order matters: with the listeners installed first, the loaded values that differ from the
// start values would be written straight back to the store.
void AppState::init() {
    if (m_initialized)
        return;
    // Set before loading, so a call to init() made from a handler during the load returns at once
    // and the listeners are not connected twice.
    m_initialized = true;
    loadSettings();
    setupListeners();
}

// Runs before the store listeners exist. A missing key takes the default given beside it, and this
// default, not the field's start value in the class, is what holds after init().
void AppState::loadSettings() {
    // The colour is kept as a signed int with the bits 0xAARRGGBB. The default 0xFF2196F3 is
    // 4280391411 unsigned, too large for a 32-bit int, and so becomes -14575885; the cast back to
    // QRgb restores the same bits. fromRgba keeps the alpha byte, here 0xFF for opaque.
    updateTrackLineColor(QColor::fromRgba(
        static_cast<QRgb>(StorageUtil::getInt(QStringLiteral("trackLineColor"), static_cast<int>(0xFF2196F3)))));
    updateTrackLineWidth(StorageUtil::getString(QStringLiteral("trackLineWidth"), QStringLiteral("medium")));
    updateAircraftIcon(StorageUtil::getString(QStringLiteral("aircraftIcon"), QStringLiteral("style1")));
    updateAttitudeBallSize(StorageUtil::getString(QStringLiteral("attitudeBallSize"), QStringLiteral("medium")));
    updateStatusBarOrientation(StorageUtil::getBool(QStringLiteral("isVerticalStatusBar"), false));
    updateStatusBarPosition(StorageUtil::getBool(QStringLiteral("isStatusBarOnLeft"), true));
    updateAttitudePitchInverted(StorageUtil::getBool(QStringLiteral("attitudePitchInverted"), false));
    updateAttitudeRollInverted(StorageUtil::getBool(QStringLiteral("attitudeRollInverted"), false));
    updateUseVectorMap(StorageUtil::getBool(QStringLiteral("useVectorMap"), false));
    // A position outside the enumeration (never written by us) falls back to the default.
    const int source = StorageUtil::getInt(QStringLiteral("mapSource"), 1);
    // The range is tested before the cast: a stored 2 is taken as it is, while 3 or -1 gives
    // google. The upper bound is a literal here but comes from opentopomap in
    // updateMapSourceIndex(), so a change to MapSource has to be checked against both.
    updateMapSource(source >= 0 && source <= 2 ? static_cast<MapSource>(source) : MapSource::google);
    updateUseRelativeAltitude(StorageUtil::getBool(QStringLiteral("useRelativeAltitude"), true));
    updateUseGroundSpeed(StorageUtil::getBool(QStringLiteral("useGroundSpeed"), true));
    updateUseRssi(StorageUtil::getBool(QStringLiteral("useRssi"), true));
    updateBatteryCells(StorageUtil::getInt(QStringLiteral("batteryCells"), 4));
    // Reads the "language" key, and may write it back at once, because updateLanguage() does not
    // depend on the listeners.
    loadLanguageSettings();
    updateTtsEnabled(StorageUtil::getBool(QStringLiteral("isTtsEnabled"), true));
    updateModeAnnounceEnabled(StorageUtil::getBool(QStringLiteral("modeAnnounceEnabled"), true));
    updateArmStateAnnounceEnabled(StorageUtil::getBool(QStringLiteral("armStateAnnounceEnabled"), true));
    updateTtsLanguage(StorageUtil::getString(QStringLiteral("ttsLanguage")));
    updateTtsSpeechRate(StorageUtil::getDouble(QStringLiteral("ttsSpeechRate"), 0.5));
    updateTtsVolume(StorageUtil::getDouble(QStringLiteral("ttsVolume"), 1.0));
    updateAlertInterval(StorageUtil::getInt(QStringLiteral("alertInterval"), 30));

    const QString alertsText = StorageUtil::getString(QStringLiteral("customAlerts"), QStringLiteral("[]"));
    // A missing key and a saved empty list both end here, without parsing and without touching the
    // list. Settings added below this point would be skipped in that case, so load them above.
    if (alertsText == QLatin1String("[]"))
        return;
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(alertsText.toUtf8(), &parseError);
    // Doubles as the result flag: as long as it stays empty the text counts as good.
    QString error;
    std::vector<CustomAlert> alerts;
    if (!doc.isArray()) {
        // A null document means that the text did not parse, so the parser's message is used.
        // Valid JSON of another shape, such as {}, gives "not a list".
        error = doc.isNull() ? parseError.errorString() : QStringLiteral("not a list");
    } else {
        // Alerts gather in a local vector first, so the observable list is changed once with the
        // full result and does not show a half-read state.
        for (const QJsonValue &v : doc.array()) {
            if (!v.isObject()) {
                error = QStringLiteral("element is not a map");
                break;
            }
            // The first alert that cannot be read ends the loop; fromJson receives the error text
            // to fill in the cause.
            auto alert = CustomAlert::fromJson(v.toObject(), &error);
            if (!alert)
                break;
            alerts.push_back(*alert);
        }
    }
    if (!error.isEmpty()) {
        // One bad element discards the whole list, including alerts already read before it. The
        // text in the store stays as it was, since no listener is connected yet, until the next
        // change of the list overwrites it.
        m_customAlerts.clear();
        LogUtil::d(QStringLiteral("加载自定义警报出错: ") + error);
        return;
    }
    m_customAlerts.assign(std::move(alerts));
}

// Three outcomes: no text takes the system language without saving it, a text of two parts goes
// through updateLanguage(), and a text of another form leaves the field at its start value.
void AppState::loadLanguageSettings() {
    const QString text = StorageUtil::getString(QStringLiteral("language"));
    if (text.isEmpty()) {
        setLanguageValue(systemLanguage());
        return;
    }
    // "zh_CN" splits into "zh" and "CN" and gives chinese, "en_US" gives english. A lone "zh" has
    // one part and "zh_Hans_CN" has three, so both are ignored.
    const QStringList parts = text.split(QLatin1Char('_'));
    if (parts.size() != 2)
        return;
    updateLanguage(parts.first() == QLatin1String("zh") ? Language::chinese : Language::english);
}

// The translations are switched directly here because the languageChanged listener does not exist
// yet while the settings load. Once it does, a change signal also reaches the listener and sets
// the same locale, which leaves the result unchanged.
void AppState::updateLanguage(Language language) {
    setLanguageValue(language);
    StorageUtil::setString(QStringLiteral("language"), localeText(language));
    applyInterfaceLocale(language);
}

// Only the beginning of the code is compared, and case matters: "zh", "zh_CN" and "zh-TW" give
// chinese, while "ZH", an empty code and other codes give english.
void AppState::updateLanguageCode(const QString &code) {
    updateLanguage(code.startsWith(QLatin1String("zh")) ? Language::chinese : Language::english);
}

// No store call is needed here: the list's notifier raises customAlertsChanged, and its listener
// saves the list.
void AppState::addCustomAlert(const CustomAlert &alert) { m_customAlerts.append(alert); }

// An index outside the list is ignored: with three alerts, 0 to 2 are accepted and -1 or 3 does
// nothing.
void AppState::updateCustomAlert(int index, const CustomAlert &alert) {
    if (index < 0 || index >= m_customAlerts.size())
        return;
    m_customAlerts.replaceAt(index, alert);
    m_customAlerts.touch(); // announced once more, as the editor expects: the list is stored twice
}

void AppState::updateCustomAlertEnabled(int index, bool enabled) {
    if (index < 0 || index >= m_customAlerts.size())
        return;
    // Changes the flag inside the stored element, so the alert's other fields stay as they are.
    // Going through modifyAt rather than around the list keeps its notifier involved, on which
    // saving depends.
    m_customAlerts.modifyAt(index, [enabled](CustomAlert &a) { a.enabled = enabled; });
}

void AppState::removeCustomAlert(int index) {
    if (index < 0 || index >= m_customAlerts.size())
        return;
    // Later alerts move up one place: after removing index 1 of three, the former index 2 is index
    // 1. A caller must not reuse indexes it took before the call.
    m_customAlerts.removeAt(index);
}

// Must run only once per object, since a second run would connect every listener again and double
// the writes; m_initialized in init() sees to that.
void AppState::setupListeners() {
    // The signals carry no value, so the listener calls the getter when the signal arrives and
    // saves what the field holds then. The key is captured as a bare pointer and must outlive the
    // connection, which the string literals passed below do. Using this as the context ends the
    // connection together with the object.
    auto storeBool = [this](void (AppState::*signal)(), const char *key, bool (AppState::*getter)() const) {
        connect(this, signal, this,
                [this, key, getter] { StorageUtil::setBool(QLatin1String(key), (this->*getter)()); });
    };
    auto storeString = [this](void (AppState::*signal)(), const char *key, QString (AppState::*getter)() const) {
        connect(this, signal, this,
                [this, key, getter] { StorageUtil::setString(QLatin1String(key), (this->*getter)()); });
    };
    // Also serves the map source, through its getter that returns the number.
    auto storeInt = [this](void (AppState::*signal)(), const char *key, int (AppState::*getter)() const) {
        connect(this, signal, this,
                [this, key, getter] { StorageUtil::setInt(QLatin1String(key), (this->*getter)()); });
    };
    auto storeDouble = [this](void (AppState::*signal)(), const char *key, double (AppState::*getter)() const) {
        connect(this, signal, this,
                [this, key, getter] { StorageUtil::setDouble(QLatin1String(key), (this->*getter)()); });
    };
    // The helpers have no form for colours, so this one is written out. It is the inverse of the
    // cast in loadSettings(), alpha included.
    connect(this, &AppState::trackLineColorChanged, this, [this] {
        StorageUtil::setInt(QStringLiteral("trackLineColor"), static_cast<int>(m_trackLineColor.get().rgba()));
    });
    storeString(&AppState::trackLineWidthChanged, "trackLineWidth", &AppState::trackLineWidth);
    storeString(&AppState::aircraftIconChanged, "aircraftIcon", &AppState::aircraftIcon);
    storeString(&AppState::attitudeBallSizeChanged, "attitudeBallSize", &AppState::attitudeBallSize);
    storeBool(&AppState::isVerticalStatusBarChanged, "isVerticalStatusBar", &AppState::isVerticalStatusBar);
    storeBool(&AppState::isStatusBarOnLeftChanged, "isStatusBarOnLeft", &AppState::isStatusBarOnLeft);
    storeBool(&AppState::attitudePitchInvertedChanged, "attitudePitchInverted", &AppState::attitudePitchInverted);
    storeBool(&AppState::attitudeRollInvertedChanged, "attitudeRollInverted", &AppState::attitudeRollInverted);
    storeBool(&AppState::useVectorMapChanged, "useVectorMap", &AppState::useVectorMap);
    // Saved as the enumerator's number, so the order of MapSource is part of the stored format:
    // renumbering it would give existing stores another meaning.
    storeInt(&AppState::mapSourceChanged, "mapSource", &AppState::mapSourceIndex);
    storeBool(&AppState::useRelativeAltitudeChanged, "useRelativeAltitude", &AppState::useRelativeAltitude);
    storeBool(&AppState::useGroundSpeedChanged, "useGroundSpeed", &AppState::useGroundSpeed);
    storeBool(&AppState::useRssiChanged, "useRssi", &AppState::useRssi);
    storeInt(&AppState::batteryCellsChanged, "batteryCells", &AppState::batteryCells);
    storeBool(&AppState::isTtsEnabledChanged, "isTtsEnabled", &AppState::isTtsEnabled);
    storeBool(&AppState::modeAnnounceEnabledChanged, "modeAnnounceEnabled", &AppState::modeAnnounceEnabled);
    storeBool(&AppState::armStateAnnounceEnabledChanged, "armStateAnnounceEnabled", &AppState::armStateAnnounceEnabled);
    storeString(&AppState::ttsLanguageChanged, "ttsLanguage", &AppState::ttsLanguage);
    storeDouble(&AppState::ttsSpeechRateChanged, "ttsSpeechRate", &AppState::ttsSpeechRate);
    storeDouble(&AppState::ttsVolumeChanged, "ttsVolume", &AppState::ttsVolume);
    storeInt(&AppState::alertIntervalChanged, "alertInterval", &AppState::alertInterval);
    // The whole list is rewritten on each change, whichever alert was touched, in the JSON form
    // that loadSettings() reads.
    connect(this, &AppState::customAlertsChanged, this, [this] {
        StorageUtil::setString(QStringLiteral("customAlerts"), CustomAlert::listToJson(m_customAlerts.items()));
    });
    // The language is stored by updateLanguage; its listener only switches the interface.
    connect(this, &AppState::languageChanged, this, [this] {
        LogUtil::d(QStringLiteral("更新应用语言"));
        applyInterfaceLocale(m_language);
    });
}
