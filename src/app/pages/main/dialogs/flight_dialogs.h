#pragma once

#include <reactive/scheduler.h>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

// One tile of a display selector: its icon, title (a translation key, or a text
// of its own when titleKey is empty), subtitle and whether it stands for the
// value in force.
struct SelectorOption {
    Q_GADGET
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString titleKey MEMBER titleKey)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(bool selected MEMBER selected)
public:
    QString icon;
    QString titleKey;
    QString title;
    QString subtitle;
    bool selected = false;
};

// One tile of the flight-mode selector.
struct ModeTile {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(bool selected MEMBER selected)
public:
    QString name;
    QString icon;
    bool selected = false;
};

// A group of the flight-mode selector: its heading key and tiles (ModeTile
// values).
struct ModeGroup {
    Q_GADGET
    Q_PROPERTY(QString titleKey MEMBER titleKey)
    Q_PROPERTY(QVariantList tiles MEMBER tiles)
public:
    QString titleKey;
    QVariantList tiles;
};

// The dialogs the status bar opens: the flight-mode selector, the arming dialog
// and the four display selectors (altitude, speed, RC signal source, battery
// cells). At most one is open. Each takes its values when it opens, marks the
// choice in force and hands the user's choice to the callback its opener
// passed; the dialogs themselves change nothing. Mode changes and arming are
// offered only to a MAVLink link, judged by the protocol name given at opening.
class FlightDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    Q_PROPERTY(Kind kind READ kind NOTIFY changed)
    Q_PROPERTY(QString titleKey READ titleKey NOTIFY changed)
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(QVariantList modeGroups READ modeGroups NOTIFY changed)
    Q_PROPERTY(bool armed READ armed NOTIFY changed)
    Q_PROPERTY(QString noticeKey READ noticeKey NOTIFY noticeChanged)

public:
    enum Kind { None, ModeSelector, ArmDialog, AltitudeSelector, SpeedSelector, RcSignalSelector, CellsSelector };
    Q_ENUM(Kind)

    static constexpr int kNoticeMs = 2000;

    struct ModeRow {
        int number;
        const char *icon;
    };
    struct ModeSection {
        const char *titleKey;
        std::vector<ModeRow> modes;
    };

    explicit FlightDialogs(QObject *parent = nullptr);

    // The only check of the mode and arming dialogs: the protocol name, in lower
    // case, is "mavlink".
    static bool isMavlink(const QString &protocol);
    // The offered modes by group, in tile order.
    static const std::vector<ModeSection> &modeSections();
    // The tile icon of a mode name as the table spells it; none for a name no
    // tile bears.
    static QString modeIcon(const QString &name);
    static const std::vector<int> &cellCounts();

    void showModeSelector(const QString &currentMode, const QString &protocol,
                          std::function<void(const QString &)> onSelected);
    void showArmDialog(const QString &protocol, bool armed, std::function<void(bool)> onConfirmed);
    void showAltitudeSelector(std::function<void(bool)> onSelected, bool useRelative, double absoluteAltitude,
                              double relativeAltitude);
    void showSpeedSelector(std::function<void(bool)> onSelected, bool useGroundSpeed, double airSpeed,
                           double groundSpeed);
    void showRcSignalSelector(std::function<void(bool)> onSelected, bool useRssi, int rssi, int linkQuality);
    void showCellsSelector(int batteryCells, std::function<void(int)> onSelected);

    Kind kind() const { return m_kind; }
    QString titleKey() const { return m_titleKey; }
    QVariantList options() const;
    QVariantList modeGroups() const { return m_modeGroups; }
    bool armed() const { return m_armed; }
    QString noticeKey() const { return m_noticeKey; }

    // A display selector's tile: the callback gets its value, then the dialog
    // closes.
    Q_INVOKABLE void chooseOption(int index);
    // A mode tile: on MAVLink the callback gets the name and the dialog closes;
    // otherwise the dialog closes and the error toast tells that the link cannot
    // change modes.
    Q_INVOKABLE void chooseMode(const QString &name);
    // The arming dialog's action: the opposite of the state it opened with.
    Q_INVOKABLE void confirmArm();
    // Closes without a choice (cancel, a tap outside).
    Q_INVOKABLE void close();

signals:
    void changed();
    void noticeChanged();

private:
    struct Option {
        SelectorOption shown;
        QVariant value;
    };
    void open(Kind kind, const QString &titleKey);
    // A selector of two tiles standing for true and false.
    void openChoice(Kind kind, const QString &titleKey, const SelectorOption &whenTrue, const SelectorOption &whenFalse,
                    std::function<void(bool)> onSelected);
    void showNotice(const QString &key);

    Kind m_kind = None;
    QString m_titleKey;
    std::vector<Option> m_options;
    QVariantList m_modeGroups;
    bool m_armed = false;
    bool m_commandsAllowed = false;
    std::function<void(const QVariant &)> m_onOption;
    std::function<void(const QString &)> m_onMode;
    std::function<void(bool)> m_onArm;
    QString m_noticeKey;
    sv::TimerHandle m_noticeTimer;
};
