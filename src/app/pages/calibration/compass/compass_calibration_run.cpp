/*
 * Drives a compass calibration over the telemetry link: commands go out as futures, and feedback
 * maps and status texts come back to move the state, the bars and the result lines. start() and
 * accept() change the state further only in their callbacks, which compare the run number they
 * captured with m_generation and drop a stale answer. cancel() ends the run without waiting for
 * its answer. Progress has to pass through in one order: a compass's bar, then the mean of the
 * bars, then the message that prints that mean. A successful report or the vehicle's completion
 * text only offers the accept button; success itself is set in complete().
 */
#include "compass_calibration_run.h"

#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/ui_util.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

QString trKey(const char *key) { return AppTranslations::tr(QString::fromLatin1(key)); }

// Replaces every occurrence of the placeholder in its own copy of the text; a text without the
// placeholder comes back unchanged. In nested calls the innermost runs first, so the outer ones
// also search the values it has put in.
QString fill(QString text, const char *placeholder, const QString &value) {
    return text.replace(QString::fromLatin1(placeholder), value);
}

QString fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

// The vehicle counts its compasses from 0; the page's cards, bars and lines count from 1.
QString shownNumber(int64_t compassId) { return QString::number(compassId + 1); }

// Reads a feedback map's keys; a required key that is missing or of another type throws.
int64_t requiredInt(const QVariantMap &map, const char *key) {
    const QVariant v = map.value(QString::fromLatin1(key));
    if (!CompassUtils::isIntegerValue(v))
        throw std::runtime_error(std::string("missing or non-integer key ") + key);
    return v.toLongLong();
}
double requiredReal(const QVariantMap &map, const char *key) {
    const QVariant v = map.value(QString::fromLatin1(key));
    if (!CompassUtils::isNumberValue(v))
        throw std::runtime_error(std::string("missing or non-numeric key ") + key);
    return v.toDouble();
}
// Never throws: a missing key and one of another type both read as 0, so the caller cannot tell
// them from a real 0. For cal_mask that means no line is added.
int64_t optionalInt(const QVariantMap &map, const char *key) {
    const QVariant v = map.value(QString::fromLatin1(key));
    return CompassUtils::isIntegerValue(v) ? v.toLongLong() : 0;
}

// A calibration command through the shared per-link rules; with no telemetry service nothing can
// go out, which counts as the unsupported-link refusal.
QFuture<void> sendCommand(TelemetryService *telemetry, CalibrationCommand command) {
    if (!telemetry)
        return QtFuture::makeExceptionalFuture<void>(
            CalibrationLinkUnsupported(QString(), AppTranslations::tr(QStringLiteral("page.fc_calibration.no_link"))));
    return CalibrationCommon::send(*telemetry, command);
}

// The error of a finished request, empty when it went out; refusedLink tells the unsupported-link
// refusal apart.
QString requestError(QFuture<void> f, bool *refusedLink = nullptr) {
    // waitForFinished() rethrows the exception stored in the future, which is how a failure
    // becomes text here. It blocks on a future that is still running, so callers hand in finished
    // ones.
    try {
        f.waitForFinished();
        return {};
    } catch (const std::exception &e) {
        if (refusedLink)
            *refusedLink = CalibrationCommon::isUnsupportedLink(e);
        return CalibrationCommon::errorText(e);
    } catch (...) {
        // Something not derived from std::exception leaves refusedLink untouched. The flag
        // therefore has to start as false in the caller, and such an error is logged without a
        // snack bar.
        return QStringLiteral("unknown error");
    }
}

// Logs a request that did not go out, and shows why when the link cannot carry it (a run would
// otherwise wait for feedback that never comes). True when it failed.
bool requestFailed(QFuture<void> f, const QString &logText) {
    bool refusedLink = false;
    const QString error = requestError(f, &refusedLink);
    if (error.isEmpty())
        return false;
    LogUtil::e(logText + error);
    if (refusedLink)
        UiUtil::showErrorSnackBar(error);
    return true;
}

} // namespace

CompassCalibrationRun::CompassCalibrationRun(Environment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment)) {}

CompassCalibrationRun::~CompassCalibrationRun() { m_timeLimit.cancel(); }

// The new state is stored before the signal goes out, so a slot that reads calStatus() sees it.
// Setting the same state again emits nothing.
void CompassCalibrationRun::setCalStatus(CompassCalStatus status) {
    if (m_calStatus == status)
        return;
    m_calStatus = status;
    emit calStatusChanged();
}

// Covers the three bars only. The overall figure is a property of its own, so start() and cancel()
// each set it to 0 as well.
void CompassCalibrationRun::resetBars() {
    setCompass1Progress(0);
    setCompass2Progress(0);
    setCompass3Progress(0);
}

// ---- Requests

void CompassCalibrationRun::start() {
    // Raised before the request goes out, so that answers to earlier requests no longer match. For
    // example, run 1 is cancelled and run 2 started: a late answer to run 1 carries 1, finds 2
    // here and is dropped.
    const int run = ++m_generation;
    setIsCalibrating(true);
    setCalStatus(CompassCalStatus::waitingToStart);
    setCalibrationProgress(0.0);
    setStatusMessage(trKey("page.compass_calibration.status.starting"));
    setCalibrationCompleted(false);
    setShowAcceptButton(false);
    setShowCancelButton(true);
    m_results.clear();
    resetBars();

    whenFinished(sendCommand(m_env.telemetry, CalibrationCommand::compassStart), this, [this, run](QFuture<void> f) {
        // Both tests are needed. cancel() leaves m_generation alone and only clears isCalibrating,
        // while a new start() sets isCalibrating again and is told apart only by the number.
        if (run != m_generation || !isCalibrating())
            return; // cancelled or replaced while the request was on its way
        // A start that did not go out ends like a cancelled run: cancel() sends its command too,
        // clears the lines and sets the state to failed.
        if (requestFailed(f, QStringLiteral("发送校准命令失败: "))) {
            cancel();
            return;
        }
        setCalStatus(CompassCalStatus::runningStepOne);
        setStatusMessage(trKey("page.compass_calibration.status.step_one"));
        LogUtil::d(QStringLiteral("已发送罗盘校准命令"));
        // Ends a limit left over from an earlier run before its handle is overwritten, so that it
        // cannot fire into this run.
        m_timeLimit.cancel();
        m_timeLimit = sv::Scheduler::current().singleShot(kCalibrationLimitMs, this, [this] {
            LogUtil::w(QStringLiteral("罗盘校准总时间超时：15分钟"));
            // The order matters: cancel() writes its own "cancelled" message, so the timeout text
            // has to be set after it to stay on screen.
            cancel();
            setStatusMessage(trKey("page.compass_calibration.status.total_timeout"));
        });
    });
}

void CompassCalibrationRun::accept() {
    LogUtil::d(QStringLiteral("接受罗盘校准结果"));
    // Accepting does not raise the number; it only remembers which run the answer will belong to.
    const int run = m_generation;
    whenFinished(sendCommand(m_env.telemetry, CalibrationCommand::compassAccept), this, [this, run](QFuture<void> f) {
        // Tested before the run number, so a failed request is logged even when its run has ended.
        // The state and the buttons stay as they are, and a run still waiting can be accepted
        // again.
        if (requestFailed(f, QStringLiteral("发送接受校准命令失败: ")))
            return;
        // A run cancelled while the accept was on its way stays cancelled.
        if (run != m_generation || !isCalibrating())
            return;
        (void)complete();
    });
}

// Does not check the state or the run number itself; accept() does that before calling. Everything
// the page shows is set before the prompt opens, and unlike cancel() it keeps the result lines and
// the bars. Without a telemetry service there is nothing to restart, so the future is ready at
// once with the answer "later".
QFuture<CalibrationCommon::RestartOutcome> CompassCalibrationRun::complete() {
    LogUtil::d(QStringLiteral("罗盘校准完成"));
    setIsCalibrating(false);
    setCalStatus(CompassCalStatus::success);
    setStatusMessage(trKey("page.compass_calibration.status.completed"));
    setCalibrationCompleted(true);
    setShowCancelButton(false);
    setShowAcceptButton(false);
    m_timeLimit.cancel();
    if (!m_env.telemetry)
        return QtFuture::makeReadyFuture(CalibrationCommon::RestartOutcome::later);
    return CalibrationCommon::promptRestart(*m_env.telemetry, this);
}

void CompassCalibrationRun::cancel() {
    LogUtil::d(QStringLiteral("取消罗盘校准"));
    // The answer is only logged. The lines below run without waiting for it, so the run counts as
    // failed here even if the command never went out.
    whenFinished(sendCommand(m_env.telemetry, CalibrationCommand::compassCancel), this, [](QFuture<void> f) {
        const QString error = requestError(f);
        if (!error.isEmpty())
            LogUtil::e(QStringLiteral("发送取消校准命令失败: ") + error);
    });
    // Clearing this flag is also what makes a start or accept answer still on its way return
    // without effect.
    setIsCalibrating(false);
    setCalStatus(CompassCalStatus::failed);
    setStatusMessage(trKey("page.compass_calibration.status.cancelled"));
    setShowCancelButton(false);
    setShowAcceptButton(false);
    m_timeLimit.cancel();
    resetBars();
    setCalibrationProgress(0.0);
    m_results.clear();
}

void CompassCalibrationRun::scheduleFailedReportCancel() {
    // The cancel belongs to this run: a run started within the 2 s is left alone. It outlives the
    // page (the flight controller still has a failed run to end), so it runs on the telemetry
    // service and sends the cancel itself when the page has gone.
    const int run = m_generation;
    // Turns null when the run is deleted, which lets the callback tell a closed page from a living
    // one. A plain pointer would dangle, since the callback can outlive this object.
    QPointer<CompassCalibrationRun> self(this);
    TelemetryService *telemetry = m_env.telemetry;
    QObject *context = telemetry ? static_cast<QObject *>(telemetry) : this;
    sv::Scheduler::current().singleShot(kFailedReportCancelMs, context, [self, run, telemetry] {
        if (self) {
            // With the run object still alive, cancel() does the whole job, state and lines
            // included, but only if no start() has raised the number in the meantime.
            if (self->m_generation == run)
                self->cancel();
            return;
        }
        LogUtil::d(QStringLiteral("取消罗盘校准"));
        (void)sendCommand(telemetry, CalibrationCommand::compassCancel);
    });
}

// ---- Feedback

void CompassCalibrationRun::setCompassProgress(int64_t compassId, int percent) {
    // Ids are the vehicle's, from 0, so id 0 fills the first bar. Any other id than 0 to 2 moves
    // no bar, though its information lines are still added by the callers.
    switch (compassId) {
        case 0: setCompass1Progress(percent); break;
        case 1: setCompass2Progress(percent); break;
        case 2: setCompass3Progress(percent); break;
        default: break;
    }
}

void CompassCalibrationRun::updateProgress(const QVariantMap &progress) {
    try {
        // Every key is read before anything is changed. A required key that throws therefore
        // leaves bars, lines and message as they were, and the failure only reaches the log.
        const int64_t id = requiredInt(progress, "compass_id");
        const int64_t percent = requiredInt(progress, "completion_pct");
        const int64_t status = optionalInt(progress, "cal_status");
        const int64_t attempt = optionalInt(progress, "attempt");
        const int64_t calMask = optionalInt(progress, "cal_mask");
        const QVariant maskValue = progress.value(QStringLiteral("completion_mask"));
        const QVariantList mask = maskValue.toList();
        // An empty list counts as no mask, so no sampling heading appears without entries below
        // it.
        const bool hasMask = maskValue.isValid() && !mask.isEmpty();
        const QVariant dx = progress.value(QStringLiteral("direction_x"));
        const QVariant dy = progress.value(QStringLiteral("direction_y"));
        const QVariant dz = progress.value(QStringLiteral("direction_z"));
        const bool hasDirection =
            CompassUtils::isNumberValue(dx) && CompassUtils::isNumberValue(dy) && CompassUtils::isNumberValue(dz);
        const double direction[3] = {dx.toDouble(), dy.toDouble(), dz.toDouble()};

        LogUtil::d(QStringLiteral("罗盘 ") + QString::number(id) + QStringLiteral(" 校准进度: ") +
                   QString::number(percent) + QLatin1Char('%'));
        // The limits make the narrowing to int lossless. Only the bar gets the clamped figure; the
        // information line and the status message work with the percentage as received.
        setCompassProgress(id, int(std::clamp<int64_t>(percent, 0, 255)));
        addProgressInfo(attempt, calMask, status, id, hasMask ? &mask : nullptr, percent,
                        hasDirection ? direction : nullptr);
        // Has to follow the bar and precede the message. With two compasses taking part at 40 and
        // 61, the mean becomes 50.5, and updateStatusMessage() then prints that figure and not the
        // percentage it is given.
        updateTotalProgress();
        updateStatusMessage(percent);
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("更新校准进度失败: ") + QString::fromUtf8(e.what()));
    }
}

void CompassCalibrationRun::addProgressInfo(int64_t attempt, int64_t calMask, int64_t calStatus, int64_t compassId,
                                            const QVariantList *completionMask, int64_t completionPct,
                                            const double *direction) {
    const QString id = shownNumber(compassId);
    appendResult(fill(fill(fill(trKey("page.compass_calibration.progress_info"), "%id%", id), "%progress%",
                           QString::number(completionPct)),
                      "%attempt%", QString::number(attempt)));
    const QString statusText = CompassUtils::getCalibrationStatusText(calStatus);
    if (!statusText.isEmpty())
        appendResult(fill(fill(trKey("page.compass_calibration.status_info"), "%id%", id), "%status%", statusText));
    if (completionMask)
        addSamplingAnalysis(compassId, *completionMask);
    if (direction)
        addDirectionGuidance(compassId, direction[0], direction[1], direction[2]);
    // Written in binary and padded on the left to at least eight digits: 5 becomes "101" and then
    // "00000101". A mask of 0, which also stands for a missing key, adds no line.
    if (calMask > 0)
        appendResult(fill(fill(trKey("page.compass_calibration.cal_mask_info"), "%id%", id), "%mask%",
                          QStringLiteral("%1").arg(QString::number(calMask, 2), 8, QLatin1Char('0'))));
}

void CompassCalibrationRun::addSamplingAnalysis(int64_t compassId, const QVariantList &mask) {
    appendResult(fill(trKey("page.compass_calibration.sampling_status"), "%id%", shownNumber(compassId)));
    // The order is tied to the mask: entry i of the mask is shown under names[i], so reordering
    // this list would relabel the samples.
    const QString names[6] = {
        trKey("page.compass_calibration.direction.front"), trKey("page.compass_calibration.direction.back"),
        trKey("page.compass_calibration.direction.right"), trKey("page.compass_calibration.direction.left"),
        trKey("page.compass_calibration.direction.up"),    trKey("page.compass_calibration.direction.down"),
    };
    QStringList sampled, pending;
    // Entries after the sixth are ignored, and with a shorter mask the remaining directions appear
    // in neither list. A mask of 3, 0, 1 marks front and right as sampled and back as pending;
    // left, up and down are not mentioned.
    for (int i = 0; i < mask.size() && i < 6; ++i) {
        const qlonglong value = mask.at(i).toLongLong();
        const bool done = value > 0;
        appendResult(QStringLiteral("  ") + fill(fill(trKey("page.compass_calibration.direction_status"), "%direction%",
                                                      (done ? QStringLiteral("✓") : QStringLiteral("○")) + names[i]),
                                                 "%value%", QString::number(value)));
        (done ? sampled : pending) << names[i];
    }
    if (!sampled.isEmpty())
        appendResult(fill(trKey("page.compass_calibration.completed_directions"), "%directions%",
                          sampled.join(trKey("page.compass_calibration.list_separator"))));
    if (!pending.isEmpty())
        appendResult(fill(trKey("page.compass_calibration.pending_directions"), "%directions%",
                          pending.join(trKey("page.compass_calibration.list_separator"))));
}

void CompassCalibrationRun::addDirectionGuidance(int64_t compassId, double x, double y, double z) {
    const double r = std::sqrt(x * x + y * y + z * z);
    // Written as a negation so that a NaN length returns here too, which r <= 0.1 would let
    // through. It also keeps the division by r below away from zero.
    if (!(r > 0.1))
        return;
    appendResult(
        fill(fill(fill(fill(trKey("page.compass_calibration.direction_vector"), "%id%", shownNumber(compassId)), "%x%",
                       fixed(x, 2)),
                  "%y%", fixed(y, 2)),
             "%z%", fixed(z, 2)));
    // Pitch comes from the share of z in the length, with the sign turned, so a negative z gives a
    // positive angle. For (0, 1, -1), r is about 1.414 and -z / r about 0.707, giving a pitch of
    // 45.0 and, from atan2(1, 0), a yaw of 90.0.
    const double pitch = std::asin(-z / r) * 180.0 / M_PI;
    const double yaw = std::atan2(y, x) * 180.0 / M_PI;
    appendResult(fill(fill(trKey("page.compass_calibration.suggested_angles"), "%pitch%", fixed(pitch, 1)), "%yaw%",
                      fixed(yaw, 1)));
    const QString hint = CompassUtils::generateMovementSuggestion(x, y, z);
    if (!hint.isEmpty())
        appendResult(hint);
}

void CompassCalibrationRun::updateTotalProgress() {
    // Calling an empty std::function would throw, so without one no compass counts as taking part
    // and the overall figure is 0.
    const std::array<bool, 3> enabled = m_env.enabledCompasses ? m_env.enabledCompasses() : std::array<bool, 3>{};
    const int progress[3] = {compass1Progress(), compass2Progress(), compass3Progress()};
    double sum = 0;
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        if (enabled[size_t(i)]) {
            sum += progress[i];
            ++count;
        }
    }
    // Bars of compasses that take no part are left out of both sum and count: bars of 40, 0 and 70
    // with the second one disabled give 110 / 2 = 55.
    setCalibrationProgress(count == 0 ? 0.0 : sum / count);
}

void CompassCalibrationRun::updateStatusMessage(int64_t completionPct) {
    if (completionPct < 100) {
        // The vehicle's per-compass figures already cover both steps: the overall figure is their
        // mean, so it always sits among the bars below it.
        setStatusMessage(
            fill(trKey("page.compass_calibration.status.progress"), "%progress%", fixed(calibrationProgress(), 1)));
        return;
    }
    // Only the first 100 % reached in step one moves the state. Later ones from other compasses
    // change neither state nor text, and one that arrives before the start request is answered has
    // no effect. The next figure below 100 replaces the step-two text while the state stays.
    if (m_calStatus == CompassCalStatus::runningStepOne) {
        setCalStatus(CompassCalStatus::runningStepTwo);
        setStatusMessage(trKey("page.compass_calibration.status.step_two"));
    }
}

bool CompassCalibrationRun::allEnabledCompassesCompleted() const {
    const std::array<bool, 3> enabled = m_env.enabledCompasses ? m_env.enabledCompasses() : std::array<bool, 3>{};
    // The bars are whole numbers, so "> 99" means 100 or more. A compass that takes no part passes
    // whatever its bar shows, so it cannot hold up acceptance.
    return (!enabled[0] || compass1Progress() > 99) && (!enabled[1] || compass2Progress() > 99) &&
           (!enabled[2] || compass3Progress() > 99);
}

void CompassCalibrationRun::handleReport(const QVariantMap &report) {
    try {
        // As with progress, all keys are read first, so an incomplete report moves no bar. Here,
        // however, the failure also adds a line to the results.
        const int64_t id = requiredInt(report, "compass_id");
        const double x = requiredReal(report, "ofs_x");
        const double y = requiredReal(report, "ofs_y");
        const double z = requiredReal(report, "ofs_z");
        const double fitness = requiredReal(report, "fitness");
        const int64_t status = requiredInt(report, "cal_status");
        const int64_t autosaved = requiredInt(report, "autosaved");
        LogUtil::d(QStringLiteral("罗盘 %1 校准报告: 偏移(%2, %3, %4), 适合度: %5, 状态: %6, 自动保存: %7")
                       .arg(id)
                       .arg(x)
                       .arg(y)
                       .arg(z)
                       .arg(fitness)
                       .arg(status)
                       .arg(autosaved));
        const QString statusText = CompassUtils::getCalibrationStatusText(status);
        QString line = trKey("page.compass_calibration.result_format");
        line = fill(line, "%id%", shownNumber(id));
        line = fill(line, "%x%", fixed(x, 1));
        line = fill(line, "%y%", fixed(y, 1));
        line = fill(line, "%z%", fixed(z, 1));
        line = fill(line, "%fitness%", fixed(fitness, 2));
        appendResult(fill(line, "%status%", statusText));

        if (status >= 5) {
            LogUtil::e(QStringLiteral("罗盘 ") + QString::number(id) + QStringLiteral(" 校准失败: ") + statusText +
                       QStringLiteral(" (状态码: ") + QString::number(status) + QLatin1Char(')'));
            const QString advice = CompassUtils::getCalibrationSuggestion(status);
            if (!advice.isEmpty())
                appendResult(advice);
            // cancel() clears the result lines, so the report and advice just added remain
            // readable only until the deferred cancel runs.
            if (status == 5)
                scheduleFailedReportCancel();
            return;
        }
        // Both conditions are needed: status 4 without autosaving adds its result line but neither
        // fills the bar nor offers acceptance.
        if (status == 4 && autosaved == 1) {
            LogUtil::d(QStringLiteral("罗盘 ") + QString::number(id) + QStringLiteral(" 校准完成并自动保存"));
            // Has to come before the check below, which reads the bars. If the last progress
            // figure was 98, the compass would otherwise still count as unfinished.
            setCompassProgress(id, 100);
            if (allEnabledCompassesCompleted()) {
                setShowAcceptButton(true);
                setStatusMessage(trKey("page.compass_calibration.status.ready_to_accept"));
                LogUtil::d(QStringLiteral("所有罗盘校准完成，等待用户确认"));
            }
        }
    } catch (const std::exception &e) {
        const QString error = QString::fromUtf8(e.what());
        LogUtil::e(QStringLiteral("处理校准报告失败: ") + error);
        appendResult(fill(trKey("page.compass_calibration.error.report_processing_failed"), "%error%", error));
    }
}

void CompassCalibrationRun::handleStatusText(const QString &text) {
    LogUtil::d(QStringLiteral("收到罗盘校准状态消息: ") + text);
    // The match is case-sensitive and against the vehicle's own English wording, so these strings
    // must not be translated. This text offers acceptance without looking at the bars.
    if (text.contains(QLatin1String("Compass calibration complete"))) {
        setShowAcceptButton(true);
        setStatusMessage(trKey("page.compass_calibration.status.ready_to_accept"));
    } else if (text.contains(QLatin1String("Compass calibration failed"))) {
        // Cancels at once, without the delay that follows a failed report.
        cancel();
    }
}
