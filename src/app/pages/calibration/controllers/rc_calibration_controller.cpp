/*
 * Calibrates the radio channels by watching live values, widening a minimum and maximum per
 * channel, taking a trim and writing the results to the vehicle as parameters. A run moves through
 * preparing, calibrating, setting trim and completed, and closing an information dialog is what
 * triggers two of those moves. updateChannelValues feeds the tiles at all times but widens ranges
 * only in the calibrating step. Saving fills a queue that writeNext empties one write at a time,
 * and finishCompletion is where both success and failure end. Arrays are indexed from 0, while RC
 * numbers in parameter names and role mappings start at 1.
 */
#include "rc_calibration_controller.h"

#include "models/telemetry_data.h"
#include "pages/calibration/calibration_common.h"
#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/ui_util.h"

#include <reactive/service_registry.h>

#include <cmath>
#include <stdexcept>

namespace {
QString trKey(const char *key) { return AppTranslations::tr(QString::fromLatin1(key)); }
QString num(double v) { return QString::number(v); }
} // namespace

QVariant RCChannelModel::data(const QModelIndex &index, int role) const {
    const int i = index.row();
    // The row is checked against the channel count because the owner's arrays are read by it
    // directly.
    if (!index.isValid() || i < 0 || i >= RCCalibrationController::kChannels)
        return {};
    switch (role) {
        case NameRole: return m_owner.getChannelName(i);
        case ColorRole: return m_owner.getChannelColor(i);
        case ValueRole: return m_owner.channelValue(i);
        case MinRole: return m_owner.channelMin(i);
        case MaxRole: return m_owner.channelMax(i);
        case TrimRole: return m_owner.channelTrim(i);
        case ReversedRole: return m_owner.channelReversed(i);
        case ProgressRole: return m_owner.getChannelProgress(i);
        default: return {};
    }
}

// QML delegates reach the roles by these strings, so renaming one breaks its bindings without a
// compile error.
QHash<int, QByteArray> RCChannelModel::roleNames() const {
    return {{NameRole, "name"},   {ColorRole, "tint"}, {ValueRole, "value"},       {MinRole, "minimum"},
            {MaxRole, "maximum"}, {TrimRole, "trim"},  {ReversedRole, "reversed"}, {ProgressRole, "progress"}};
}

RCCalibrationController::RCCalibrationController(TelemetryService *telemetry)
    : m_telemetry(telemetry ? telemetry : sv::ServiceRegistry::instance().find<TelemetryService>()) {
    // The markers mean "nothing measured yet". For the first reading to replace them, kNoMin must
    // lie above and kNoMax below every accepted value.
    m_min.fill(kNoMin);
    m_max.fill(kNoMax);
    m_trim.fill(kNoTrim);
}

SV_OBSERVABLE_SETTER(RCCalibrationController, setCalibrating, m_isCalibrating, bool, isCalibratingChanged)
SV_OBSERVABLE_SETTER(RCCalibrationController, setCurrentStep, m_currentStep, RCCalibrationStep, currentStepChanged)
SV_OBSERVABLE_SETTER(RCCalibrationController, setStatusMessage, m_statusMessage, const QString &, statusMessageChanged)
SV_OBSERVABLE_SETTER(RCCalibrationController, setHasCalibrationData, m_hasCalibrationData, bool,
                     hasCalibrationDataChanged)

void RCCalibrationController::setStatusKey(const char *key) { setStatusMessage(trKey(key)); }

void RCCalibrationController::onStart() {
    // The mapping is read before the live connection is made, so the first update already meets
    // the right names and colours.
    initializeChannelMapping();
    TelemetryData *data = &m_telemetry->telemetryData();
    connect(data, &TelemetryData::rcChannelsChanged, this, &RCCalibrationController::updateChannelValues);
    connect(data, &TelemetryData::statusTextChanged, this, [this, data] {
        const QString text = data->statusText();
        // Outside a run the vehicle's texts are ignored and the page keeps its own status message.
        if (m_isCalibrating && !text.isEmpty()) {
            setStatusMessage(text);
            LogUtil::d(QStringLiteral("RC校准状态消息: ") + text);
        }
    });
}

void RCCalibrationController::onClose() {
    disconnect(&m_telemetry->telemetryData(), nullptr, this, nullptr);
    // Drops the pending continuation, so closing the dialog later cannot carry on a run of a
    // closed page.
    m_infoClosed = nullptr;
}

void RCCalibrationController::initializeChannelMapping() {
    const TelemetryData &data = m_telemetry->telemetryData();
    auto rounded = [](double v) {
        // lround has no defined result for infinity or NaN, so such a value is turned into an
        // exception and handled as a failed read below.
        if (!std::isfinite(v))
            throw std::invalid_argument("Unsupported operation: " + std::to_string(v) + ".round()");
        return static_cast<int>(std::lround(v));
    };
    try {
        const std::pair<const char *, int *> roles[] = {
            {"RCMAP_ROLL", &m_roll}, {"RCMAP_PITCH", &m_pitch}, {"RCMAP_THROTTLE", &m_throttle}, {"RCMAP_YAW", &m_yaw}};
        // A parameter that is not there leaves its field at the present value. RCMAP_ROLL = 1 puts
        // roll on RC1, which is index 0 in the arrays.
        for (const auto &[name, field] : roles)
            if (const auto p = data.parameter(QString::fromLatin1(name)))
                *field = rounded(p->value());
        for (int n = 1; n <= kChannels; ++n)
            if (const auto p = data.parameter(QStringLiteral("RC%1_REVERSED").arg(n)))
                m_reversed[n - 1] = p->value() == 1.0;
        LogUtil::d(QStringLiteral("RC通道映射初始化完成 - Roll:%1, Pitch:%2, Throttle:%3, Yaw:%4")
                       .arg(m_roll)
                       .arg(m_pitch)
                       .arg(m_throttle)
                       .arg(m_yaw));
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("初始化RC通道映射失败: ") + QString::fromUtf8(e.what()));
        UiUtil::showErrorSnackBar(trKey("page.rc_calibration.error_read_channel_mapping"));
    }
    // Runs after a failure too, because fields assigned before the exception keep their new values
    // and the tiles must show them.
    m_model.allChanged();
}

void RCCalibrationController::updateChannelValues() {
    const auto &list = m_telemetry->telemetryData().rcChannels();
    if (list.isEmpty()) {
        // Logs at most five empty updates in a row, so a silent receiver does not flood the log.
        // The counter starts again once data arrives.
        if (m_emptyDataCount < 5) {
            LogUtil::d(QStringLiteral("RC通道数据为空，等待数据..."));
            ++m_emptyDataCount;
        }
        return;
    }
    m_emptyDataCount = 0;
    const bool widening = m_currentStep == RCCalibrationStep::calibrating;
    for (int i = 0; i < kChannels && i < list.size(); ++i) {
        const double v = list.at(i);
        // Written as a negated range so that NaN is skipped as well. A reading of 0 or 65535 is
        // dropped and the channel keeps its last good value; the limits 800 and 2200 themselves
        // are also dropped.
        if (!(v > 800 && v < 2200))
            continue;
        bool changed = m_values[i] != v;
        m_values[i] = v;
        // The first reading of a run sets both ends: 1500 becomes minimum and maximum. A later
        // 1100 lowers only the minimum, and 1900 raises only the maximum.
        if (widening) {
            if (v < m_min[i]) {
                m_min[i] = v;
                changed = true;
            }
            if (v > m_max[i]) {
                m_max[i] = v;
                changed = true;
            }
        }
        // Refreshes one tile, and only when its value or range has moved, since this runs on every
        // channel update.
        if (changed)
            m_model.channelChanged(i);
    }
}

void RCCalibrationController::resetCalibrationData() {
    m_min.fill(kNoMin);
    m_max.fill(kNoMax);
    m_trim.fill(kNoTrim);
    setHasCalibrationData(false);
    m_model.allChanged();
}

void RCCalibrationController::showInfoDialog(const char *titleKey, const char *messageKey, std::function<void()> fn) {
    m_infoTitle = trKey(titleKey);
    m_infoMessage = trKey(messageKey);
    m_infoOpen = true;
    // Replaces any continuation still waiting, so one dialog is open at a time and only the latest
    // one acts when closed.
    m_infoClosed = std::move(fn);
    emit infoDialogChanged();
}

void RCCalibrationController::closeInfoDialog() {
    if (!m_infoOpen)
        return;
    m_infoOpen = false;
    emit infoDialogChanged();
    // The continuation is taken out of the member before it runs. It may therefore open another
    // dialog and store a new continuation without that being overwritten, and a second close finds
    // nothing to repeat.
    if (auto fn = std::exchange(m_infoClosed, nullptr))
        fn();
}

void RCCalibrationController::startCalibration() {
    if (m_isCalibrating)
        return;
    whenFinished(UiUtil::showConfirmDialog(trKey("page.rc_calibration.warning_title"),
                                           trKey("page.rc_calibration.warning_message")),
                 this, [this](QFuture<bool> answer) {
                     // A dismissed dialog may give a cancelled future or one without a result, and
                     // calling result() on it would be wrong, so those are tested first. The
                     // calibrating flag is tested again because a run may have begun while the
                     // question was open.
                     if (answer.isCanceled() || answer.resultCount() == 0 || !answer.result() || m_isCalibrating)
                         return;
                     resetCalibrationData();
                     setCalibrating(true);
                     // Ranges do not widen yet in this step, so stick movements made while the
                     // instructions are open are not measured.
                     setCurrentStep(RCCalibrationStep::preparing);
                     setStatusKey("page.rc_calibration.status_preparing");
                     LogUtil::d(QStringLiteral("已请求RC数据流"));
                     showInfoDialog("page.rc_calibration.instruction_title", "page.rc_calibration.instruction_message",
                                    [this] {
                                        if (!m_isCalibrating) // stopped meanwhile
                                            return;
                                        setCurrentStep(RCCalibrationStep::calibrating);
                                        setStatusKey("page.rc_calibration.status_calibrating");
                                        LogUtil::d(QStringLiteral("RC校准开始"));
                                        m_model.allChanged();
                                    });
                 });
}

void RCCalibrationController::stopCalibration() {
    setCalibrating(false);
    setCurrentStep(RCCalibrationStep::idle);
    setStatusKey("page.rc_calibration.status_stopped");
    LogUtil::d(QStringLiteral("RC校准已停止"));
    m_model.allChanged();
}

void RCCalibrationController::completeCalibration() {
    // Accepted only while ranges are being measured, which also keeps a second press from starting
    // another trim dialog.
    if (!m_isCalibrating || m_currentStep != RCCalibrationStep::calibrating)
        return;
    // Leaving the calibrating step freezes the ranges, so handling the sticks while the trim
    // dialog is open cannot widen them.
    setCurrentStep(RCCalibrationStep::settingTrim);
    setStatusKey("page.rc_calibration.status_setting_trim");
    showInfoDialog("page.rc_calibration.trim_title", "page.rc_calibration.trim_message", [this] {
        recordTrimValues();
        saveCalibrationData();
    });
}

void RCCalibrationController::recordTrimValues() {
    // Channels without a reading still have their markers, with the minimum above the maximum, and
    // std::clamp is undefined for such bounds. The clamp matters because live values go on
    // changing after the ranges freeze: with a range of 1100 to 1900, a current value of 1950
    // gives a trim of 1900.
    for (int i = 0; i < kChannels; ++i)
        if (m_min[i] <= m_max[i])
            m_trim[i] = std::clamp(m_values[i], m_min[i], m_max[i]);
    LogUtil::d(QStringLiteral("已记录RC中性位置"));
    m_model.allChanged();
}

void RCCalibrationController::saveCalibrationData() {
    setStatusKey("page.rc_calibration.status_saving");
    // The queue and the counter start empty for each save, so the final check on m_written speaks
    // of this run alone.
    m_writes.clear();
    m_written = 0;
    if (CalibrationCommon::currentProtocol(*m_telemetry).isEmpty()) {
        // Without a link a write "succeeds" without reaching anything: say so instead.
        const QString error = trKey("page.fc_calibration.no_link");
        LogUtil::e(QStringLiteral("保存RC校准数据失败: ") + error);
        finishCompletion(error);
        return;
    }
    for (int i = 0; i < kChannels; ++i) {
        const double mn = m_min[i], mx = m_max[i], trim = m_trim[i];
        // Skips channels that were never measured or did not move. A range of 1500 to 1500 is
        // skipped, while 1100 to 1900 with trim 1500 queues three writes.
        if (mn >= mx || mn == kNoMin || mx == kNoMax || trim < mn || trim > mx)
            continue;
        const int n = i + 1;
        m_writes.push_back({QStringLiteral("RC%1_MIN").arg(n), mn, {}});
        m_writes.push_back({QStringLiteral("RC%1_MAX").arg(n), mx, {}});
        // Only the last write of a channel carries a log text. writeNext takes that text as the
        // sign that the whole channel is done, so TRIM has to stay last.
        m_writes.push_back(
            {QStringLiteral("RC%1_TRIM").arg(n), trim,
             QStringLiteral("已保存通道 %1: MIN=%2, MAX=%3, TRIM=%4").arg(n).arg(num(mn), num(mx), num(trim))});
    }
    writeNext();
}

// The writes go out strictly one after the other, each awaited before the next.
void RCCalibrationController::writeNext() {
    // An empty queue is the success ending. It is also reached at once when no channel qualified,
    // and finishCompletion tells the two apart by m_written.
    if (m_writes.empty()) {
        LogUtil::d(QStringLiteral("RC校准数据保存完成"));
        finishCompletion(QString());
        return;
    }
    // Copied, because the entry leaves the queue now while its name and log text are needed until
    // the answer arrives.
    const PendingWrite w = m_writes.front();
    m_writes.pop_front();
    whenFinished(m_telemetry->setParameter(w.name, w.value), this, [this, w](QFuture<void> f) {
        const QString error = futureErrorText(f);
        if (!error.isEmpty()) {
            LogUtil::e(QStringLiteral("保存RC校准数据失败: ") + error);
            // The first failure drops the remaining writes, and the run is reported as failed.
            m_writes.clear();
            finishCompletion(error);
            return;
        }
        if (!w.channelDoneLog.isEmpty()) {
            LogUtil::d(w.channelDoneLog);
            // Counts channels, not parameters: three writes for one channel add 1.
            ++m_written;
        }
        writeNext();
    });
}

void RCCalibrationController::finishCompletion(const QString &error) {
    if (!error.isEmpty()) {
        LogUtil::e(QStringLiteral("完成RC校准失败: ") + error);
        UiUtil::showErrorSnackBar(trKey("page.rc_calibration.error_save_data") + QStringLiteral(": ") + error);
        // Resets the step and replaces the status with the stopped message, so the cause of the
        // failure appears in the snack bar and the log.
        stopCalibration();
        return;
    }
    setCalibrating(false);
    if (m_written == 0) {
        // No channel moved far enough to be worth writing: nothing reached the vehicle.
        setCurrentStep(RCCalibrationStep::idle);
        setStatusKey("page.rc_calibration.nothing_saved");
        LogUtil::w(QStringLiteral("RC校准结束，没有可保存的通道"));
        UiUtil::showWarningSnackBar(trKey("page.rc_calibration.nothing_saved"));
        return;
    }
    setCurrentStep(RCCalibrationStep::completed);
    setStatusKey("page.rc_calibration.status_completed");
    // Keep the measured ranges and trims visible on the tiles after a successful run.
    setHasCalibrationData(true);
    LogUtil::d(QStringLiteral("RC校准完成"));
    UiUtil::showSuccessSnackBar(trKey("page.rc_calibration.success_completed"));
    m_model.allChanged();
}

void RCCalibrationController::toggleChannelReverse(int index) {
    if (index < 0 || index >= kChannels)
        return;
    const bool reversed = !m_reversed[index];
    // Flipped before the write is sent, so the tile changes colour at once instead of waiting for
    // the vehicle.
    m_reversed[index] = reversed;
    m_model.channelChanged(index);
    const int n = index + 1;
    whenFinished(m_telemetry->setParameter(QStringLiteral("RC%1_REVERSED").arg(n), reversed ? 1.0 : 0.0), this,
                 [n, reversed](QFuture<void> f) {
                     const QString error = futureErrorText(f);
                     if (error.isEmpty()) {
                         LogUtil::d(QStringLiteral("通道 %1 反向设置为: %2").arg(n).arg(reversed ? "true" : "false"));
                         return;
                     }
                     LogUtil::e(QStringLiteral("设置通道反向失败: ") + error);
                     UiUtil::showErrorSnackBar(trKey("page.rc_calibration.error_set_reverse") + QStringLiteral(": ") +
                                               error);
                 });
}

QString RCCalibrationController::getChannelName(int index) const {
    const int n = index + 1;
    const QString suffix = QStringLiteral(" (RC%1)").arg(n);
    // Role fields hold 1-based RC numbers, hence the comparison with n. Should two roles share a
    // number, the first match wins, in the order roll, pitch, throttle, yaw. With m_roll at 1,
    // index 0 gets the roll name followed by " (RC1)"; a channel without a role gets the generic
    // name and its number.
    if (n == m_roll)
        return trKey("page.rc_calibration.channel_roll") + suffix;
    if (n == m_pitch)
        return trKey("page.rc_calibration.channel_pitch") + suffix;
    if (n == m_throttle)
        return trKey("page.rc_calibration.channel_throttle") + suffix;
    if (n == m_yaw)
        return trKey("page.rc_calibration.channel_yaw") + suffix;
    return trKey("page.rc_calibration.channel_number") + QLatin1Char(' ') + QString::number(n);
}

QColor RCCalibrationController::getChannelColor(int index) const {
    const int n = index + 1;
    // Tested before the roles, so a reversed channel shows orange even when it carries one. The
    // bounds check guards the array read; the comparisons below need none.
    if (index >= 0 && index < kChannels && m_reversed[index])
        return QColor(0xFF9800); // orange
    if (n == m_roll)
        return QColor(0xF44336); // red
    if (n == m_pitch)
        return QColor(0x4CAF50); // green
    if (n == m_throttle)
        return QColor(0x2196F3); // blue
    if (n == m_yaw)
        return QColor(0x9C27B0); // purple
    return QColor(0x9E9E9E);     // grey
}

double RCCalibrationController::getChannelProgress(int index) const {
    if (index < 0 || index >= kChannels)
        return 0;
    const double v = m_values[index];
    // Readings are accepted between 800 and 2200, but the bar covers 1000 to 2000, so 900 shows as
    // empty and 2100 as full. In between it is linear: 1250 gives 0.25.
    if (v <= 1000)
        return 0;
    if (v >= 2000)
        return 1;
    return (v - 1000) / 1000;
}
