#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

// What the editor's settings panel offers for one kind of mission item: its rows, each a slider
// over a range or a list of choices, with the edit operation the row calls. The panel's view only
// draws these rows; the arithmetic of the slider row (shown value, step buttons, typed entry) is
// here so it is the same for every row.
struct SettingsRow {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(bool isChoice MEMBER isChoice)
    Q_PROPERTY(int slot MEMBER slot)
    Q_PROPERTY(QString unit MEMBER unit)
    Q_PROPERTY(double minimum MEMBER minimum)
    Q_PROPERTY(double maximum MEMBER maximum)
    Q_PROPERTY(int divisions MEMBER divisions)
    Q_PROPERTY(double step MEMBER step)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString operation MEMBER operation)
    Q_PROPERTY(QVariantList options READ optionList)

public:
    static constexpr int kAltitudeSlot = -1;

    struct Option {
        int value = 0;
        QString label; // translation key
    };

    QString label; // translation key of the card title
    bool isChoice = false;
    int slot = kAltitudeSlot; // 0..3 for param1..param4, kAltitudeSlot for the altitude
    QString unit;             // fixed text: "m", "s", "°"
    double minimum = 0;
    double maximum = 0;
    int divisions = 1;
    double step = 1;
    // A stored NaN shows as this value; without one it shows as the maximum.
    std::optional<double> nanSubstitute;
    QString description; // translation key, empty for none
    QString operation;   // the kind controller's update operation
    std::vector<Option> options;

    QVariantList optionList() const;
};

// What a slider row shows for a stored value and what its buttons would store.
struct SliderState {
    Q_GADGET
    Q_PROPERTY(double shown MEMBER shown)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(bool minusEnabled MEMBER minusEnabled)
    Q_PROPERTY(bool plusEnabled MEMBER plusEnabled)
    Q_PROPERTY(double afterMinus MEMBER afterMinus)
    Q_PROPERTY(double afterPlus MEMBER afterPlus)

public:
    double shown = 0;
    QString text; // "120.0 m"
    bool minusEnabled = false;
    bool plusEnabled = false;
    double afterMinus = 0; // the buttons move from the shown value and do not clamp
    double afterPlus = 0;
};

class WaypointSettings {
public:
    // The rows of the panel for a command, top to bottom (commands without a panel of their own
    // get the plain waypoint's). The RTL panel has none.
    static std::vector<SettingsRow> rowsFor(int command);
    static SliderState sliderState(const SettingsRow &row, double stored);
    // A typed value: applied only when the whole text is a number within the row's range.
    static std::optional<double> parseTyped(const SettingsRow &row, const QString &text);
    // The option a choice row marks: the stored value truncated toward zero; none when no option
    // has that value (NaN and infinities included).
    static std::optional<int> selectedOption(const SettingsRow &row, double stored);
};

Q_DECLARE_METATYPE(SettingsRow)
Q_DECLARE_METATYPE(SliderState)
