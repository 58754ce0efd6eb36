#pragma once

#include "models/firmware_version.h"
#include "models/parameter.h"
#include "pages/fc_settings/fc_tab_controller.h"

#include <reactive/observable_list.h>
#include <reactive/observable_property.h>

#include <QHash>
#include <QList>
#include <QPair>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <span>

// One entry of a drop-down of the flight modes tab: the number the parameter takes and the
// translation key of its name.
struct ModeOption {
    Q_GADGET
    Q_PROPERTY(int value MEMBER value)
    Q_PROPERTY(QString key MEMBER key)
public:
    int value = 0;
    QString key;
};

// The flight modes tab: which radio channel is the mode switch, which flight mode each of its six
// positions selects, the switch position active now, and for copters the SIMPLE / SUPER_SIMPLE
// masks.
//
// The parameter names and the mode numbers depend on the firmware family, worked out from the
// vehicle identity first (autopilot and vehicle texts) and from the parameter names when those do
// not decide. While no family is known the tab offers no mode numbers: a number of one family
// means another mode in the next.
//
// The tab only copies what the record holds (the page asks for the list). Writes take the
// service path; a drop-down shows the new value only once the vehicle confirmed it. The switch
// position is polled from the mode channel's pulse width every 100 ms.
class ModeSettingsController : public FcTabController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the flight-controller settings page")

    // FirmwareType as an integer: 0 plane, 1 rover, 2 copter, 3 PX4, 4 not known.
    Q_PROPERTY(int firmwareType READ firmwareTypeValue NOTIFY firmwareTypeChanged)
    Q_PROPERTY(bool firmwareKnown READ firmwareKnown NOTIFY firmwareTypeChanged)
    Q_PROPERTY(bool showSimpleModes READ shouldShowSimpleModes NOTIFY firmwareTypeChanged)
    Q_PROPERTY(QString modeChannelName READ modeChannelName NOTIFY firmwareTypeChanged)
    Q_PROPERTY(QStringList modeParameterNames READ modeParameterNames NOTIFY firmwareTypeChanged)
    // ModeOption rows of the family's mode table (empty while no family is known).
    Q_PROPERTY(QVariantList modeOptions READ modeOptions NOTIFY firmwareTypeChanged)
    // ModeOption rows 0 ("Disabled") to 16.
    Q_PROPERTY(QVariantList channelOptions READ channelOptions CONSTANT)

    // The mode channel parameter's value, -1 while the vehicle has none.
    Q_PROPERTY(int channelValue READ channelValue NOTIFY valuesChanged)
    // The six slot values, -1 for a slot the vehicle has not reported.
    Q_PROPERTY(QVariantList slotValues READ slotValues NOTIFY valuesChanged)
    SV_READONLY_PROPERTY(int, modeChannel, setModeChannel, 0)
    SV_READONLY_PROPERTY(double, modeChannelPwm, setModeChannelPwm, 0)
    // The switch position active now (0 to 5), -1 while no pulse width selects one.
    SV_READONLY_PROPERTY(int, currentModeIndex, setCurrentModeIndex, -1)
    SV_READONLY_PROPERTY(int, simpleMask, setSimpleMask, 0)
    SV_READONLY_PROPERTY(int, superSimpleMask, setSuperSimpleMask, 0)
    Q_PROPERTY(QString helpUrl READ helpUrl CONSTANT)

public:
    static constexpr int kPollMs = 100;
    static constexpr int kSlotCount = 6;
    static constexpr int kMaxChannel = 16;

    explicit ModeSettingsController(ParamFieldEnv env, QObject *parent = nullptr);

    // Pure rules, shared with the tests.
    // The family from the vehicle and autopilot texts, then the parameter names.
    static FirmwareType detectFirmwareType(const QString &vehicleType, const QString &autopilotType,
                                           const sv::ObservableList<Parameter> &parameters);
    // The family from the vehicle and autopilot texts alone; unknown when they do not decide.
    static FirmwareType detectByIdentity(const QString &vehicleType, const QString &autopilotType);
    // The family from the parameter names alone; unknown when none decides.
    static FirmwareType detectByParameters(const sv::ObservableList<Parameter> &parameters);
    // The switch position (0 to 5) of a pulse width; none for 0, 65535 (unused) or anything not
    // a positive number.
    static std::optional<int> positionOfPwm(double pwm);
    static std::span<const ModeOption> modeTable(FirmwareType type);
    static QStringList slotNames(FirmwareType type);
    static QString channelParameterName(FirmwareType type);
    // Bit n set for each true flag n.
    static int maskOf(std::span<const bool> flags);

    FirmwareType firmwareType() const { return m_firmwareType; }
    int firmwareTypeValue() const { return int(m_firmwareType); }
    bool firmwareKnown() const { return m_firmwareType != FirmwareType::unknown; }
    bool shouldShowSimpleModes() const { return m_firmwareType == FirmwareType::arduCopter; }
    QString modeChannelName() const { return channelParameterName(m_firmwareType); }
    QStringList modeParameterNames() const { return slotNames(m_firmwareType); }
    QVariantList modeOptions() const;
    QVariantList channelOptions() const;
    int channelValue() const;
    QVariantList slotValues() const;
    QString helpUrl() const;

    // The tab's own record of a name, else the first of the vehicle's list; none when neither.
    std::optional<Parameter> getParameter(const QString &name) const;
    bool isModeCompatibleWithSimple(const QString &modeText) const;

    // The drop-downs: write the mode channel, or slot `slot` (0 to 5), with a number of the
    // table. A failed write is logged and shown as an error toast; the drop-down keeps the old value.
    Q_INVOKABLE void pickChannel(int channel);
    Q_INVOKABLE void pickMode(int slot, int mode);
    // A check box of the simple modes card: set bit `slot` of SIMPLE (super false) or
    // SUPER_SIMPLE (super true), then write both masks the vehicle has.
    Q_INVOKABLE void setSimpleMode(int slot, bool super, bool on);
    // Control+S: writes both masks the vehicle has and reports when all writes have ended:
    // success only when each was confirmed, else the names that failed; when there is nothing to
    // write it says so.
    Q_INVOKABLE void saveAll();
    // Opens the documentation page on simple modes; a 3 s error toast when it cannot be opened.
    Q_INVOKABLE void openHelp();

    // One write through the tab's path; on success the tab's record of `name` holds `value`.
    QFuture<void> updateParameter(const QString &name, double value);

signals:
    void firmwareTypeChanged();
    void valuesChanged();

protected:
    void copy() override;

private:
    void onStart();
    void detectFirmware();
    void onParametersUpdate();
    void onRcChannelsUpdate();
    void updateCurrentMode();
    void setFirmwareType(FirmwareType type);
    // The masks as written: the saved record's bits with the flags shown.
    QList<QPair<QString, int>> simpleWrites() const;
    QFuture<void> writeMasks();
    void logPick(int value, std::span<const ModeOption> table);
    Parameter localRecord(const QString &name, double value) const;
    // The tab's flags back to what the vehicle holds (after a failed write).
    void resyncMasks();

    FirmwareType m_firmwareType = FirmwareType::unknown;
    // The family came from the parameter names: a later list may decide otherwise.
    bool m_detectedByParameters = true;
    QHash<QString, Parameter> m_localParameters;
    QList<QMetaObject::Connection> m_listeners;
    bool m_listening = false;
};

Q_DECLARE_METATYPE(ModeOption)
