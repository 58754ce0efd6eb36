/*
 * Fills the unset parts of its Environment, reads the version once, and then works from signals:
 * link and language changes rebuild the whole link summary, while the update service's checking
 * signal is only relayed to QML. Feedback runs through saveFeedback, which reports trouble by
 * exceptions that submitFeedback turns into a log entry and a toast. The connection and the update
 * service are held through QPointer, so either may be destroyed first and then reads as absent.
 */
#include "settings_controller.h"

#include "services/update/version_service.h"
#include "states/connection_state.h"
#include "translations/app_translations.h"
#include "utils/log_util.h"
#include "utils/ui_util.h"

#include <reactive/router.h>
#include <reactive/scheduler.h>
#include <reactive/service_registry.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <stdexcept>

const QUrl SettingsController::kWebsite(QStringLiteral("https://www.skyvane.example"));

namespace {

// Looks the connection up here because the Environment constructor takes a null connection
// literally, as not connected, and does no lookup of its own for it.
SettingsController::Environment withConnection(ConnectionState *connection) {
    SettingsController::Environment env;
    env.connection = connection ? connection : sv::ServiceRegistry::instance().find<ConnectionState>();
    return env;
}

// A text for a single log line: line breaks and other control characters shown escaped.
QString oneLine(const QString &text) {
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace

SettingsController::SettingsController(ConnectionState *connection) : SettingsController(withConnection(connection)) {}

// The parameter is moved into m_env first, so the later initialisers must read m_env and not
// environment. This relies on m_env being declared before the two pointers in the class.
SettingsController::SettingsController(Environment environment)
    : m_env(std::move(environment)), m_connection(m_env.connection),
      m_versionService(m_env.versionService ? m_env.versionService
                                            : sv::ServiceRegistry::instance().find<VersionService>()) {
    if (!m_env.packageInfo)
        m_env.packageInfo = [] { return PackageInfo::current(); };
    if (m_env.feedbackFolder.isEmpty())
        m_env.feedbackFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!m_env.navigateBack)
        m_env.navigateBack = [] {
            if (auto *router = sv::ServiceRegistry::instance().find<sv::Router>())
                router->back();
        };
    // isCheckingUpdate has no copy of its own here; it reads the service each time, so QML learns
    // of a change only through this relay.
    if (m_versionService)
        connect(m_versionService, &VersionService::isCheckingChanged, this,
                &SettingsController::isCheckingUpdateChanged);
    loadAppInfo();
    if (m_connection) {
        // Each of these feeds some part of the badge or detail. A new field shown in
        // refreshLinkSummary needs its change signal in this list, or the hub would keep the old
        // text.
        for (auto signal :
             {&ConnectionState::isConnectedChanged, &ConnectionState::connectionTypeChanged,
              &ConnectionState::connectedDeviceChanged, &ConnectionState::tcpHostChanged,
              &ConnectionState::tcpPortChanged, &ConnectionState::udpHostChanged, &ConnectionState::udpPortChanged,
              &ConnectionState::serialPortChanged, &ConnectionState::serialBaudRateChanged})
            connect(m_connection, signal, this, &SettingsController::refreshLinkSummary);
    }
    // The badge is stored already translated, so a language change must build it again even when
    // the link is unchanged.
    connect(&AppTranslations::instance(), &AppTranslations::localeChanged, this,
            &SettingsController::refreshLinkSummary);
    // The signals report only later changes; this call gives the state at construction.
    refreshLinkSummary();
}

void SettingsController::refreshLinkSummary() {
    const ConnectionState *s = m_connection;
    // A null pointer covers both no connection given and one destroyed since. The old texts are
    // cleared so that nothing of the last peer remains.
    if (!s || !s->isConnected()) {
        setLinkConnected(false);
        setLinkBadge(QString());
        setLinkDetail(QString());
        return;
    }
    QString badge;
    QString detail;
    switch (s->connectionType()) {
        case ConnectionType::bluetooth:
            badge = AppTranslations::tr(QStringLiteral("settings.connection.bluetooth_connected"));
            // Without a device object the detail stays empty and the badge stands alone.
            if (s->connectedDevice())
                detail = s->connectedDevice()->name();
            break;
        case ConnectionType::tcp:
            badge = AppTranslations::tr(QStringLiteral("settings.connection.tcp_connected"));
            detail = s->tcpHost() + QLatin1Char(':') + s->tcpPort();
            break;
        case ConnectionType::udp:
            badge = AppTranslations::tr(QStringLiteral("settings.connection.udp_connected"));
            detail = s->udpHost() + QLatin1Char(':') + s->udpPort();
            break;
        case ConnectionType::serial:
            badge = AppTranslations::tr(QStringLiteral("connection.serial.serial_connected"));
            // A port COM3 at 57600 baud gives "COM3 (57600)".
            detail = s->serialPort() + QStringLiteral(" (") + QString::number(s->serialBaudRate()) + QLatin1Char(')');
            break;
        case ConnectionType::none:
            badge = AppTranslations::tr(QStringLiteral("settings.connection.not_connected"));
            break;
    }
    setLinkConnected(true);
    setLinkBadge(badge);
    setLinkDetail(detail);
}

void SettingsController::loadAppInfo() {
    try {
        // Both texts are assigned only after the call has returned, so if it throws, the members
        // keep their defaults "1.0.0" and "1" together and construction goes on.
        const PackageInfo info = m_env.packageInfo();
        m_appVersion = info.version;
        m_buildNumber = info.buildNumber;
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("加载应用信息失败: ") + QString::fromUtf8(e.what()));
    }
}

bool SettingsController::isCheckingUpdate() const { return m_versionService && m_versionService->isChecking(); }

QFuture<void> SettingsController::checkForUpdatesAsync() {
    if (!m_versionService) {
        LogUtil::e(QStringLiteral("版本检测失败: ") + QStringLiteral("no update service"));
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("version.check_failed")));
        // An already finished future lets callers wait in the same way whether or not a service
        // exists.
        return QtFuture::makeReadyFuture();
    }
    return m_versionService->manualCheckUpdate();
}

void SettingsController::openWebsite() {
    if (!UrlOpenerUtil::open(kWebsite, m_env.opener))
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("about.website.error")));
}

void SettingsController::submitFeedback(const QString &type, const QString &title, const QString &content,
                                        const QString &contact) {
    QString file;
    try {
        // When saving throws, the early return skips navigateBack, so the controller does not
        // leave the form after a failure.
        file = saveFeedback(type, title, content, contact);
    } catch (const std::exception &e) {
        LogUtil::e(QStringLiteral("提交反馈失败: ") + QString::fromUtf8(e.what()));
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("feedback.submit.error")));
        return;
    }
    LogUtil::i(QStringLiteral("反馈已准备 - 类型: %1, 标题长度: %2, 内容长度: %3")
                   .arg(oneLine(type))
                   .arg(title.size())
                   .arg(content.size()));
    // The file name is put in after translation, so each language may place {file} where its
    // sentence needs it.
    UiUtil::showSuccessSnackBar(
        AppTranslations::tr(QStringLiteral("feedback.saved_locally")).replace(QStringLiteral("{file}"), file));
    m_env.navigateBack();
}

QString SettingsController::saveFeedback(const QString &type, const QString &title, const QString &content,
                                         const QString &contact) const {
    // mkpath also succeeds when the folder already exists, so this fails only if it cannot be
    // made.
    if (!QDir().mkpath(m_env.feedbackFolder))
        throw std::runtime_error("cannot create the feedback folder");
    // One reading of the scheduler's clock serves both the file name and the Time line, so the two
    // agree.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(sv::Scheduler::current().nowMs());
    const QString stem = QStringLiteral("feedback-") + now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QDir dir(m_env.feedbackFolder);
    // Names have a resolution of one second. The first try has no suffix, and further reports
    // within the same second get -2, -3 and so on up to -99.
    for (int n = 1; n < 100; ++n) {
        const QString name = stem + (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) + QStringLiteral(".txt");
        QFile out(dir.filePath(name));
        // NewOnly makes opening fail when the file exists, so an earlier report is not
        // overwritten. Other failures, such as a folder without write access, look the same here:
        // they use up the 99 tries and end in the exception below the loop.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text))
            continue;
        const QString report = QStringLiteral("Type: ") + type + QStringLiteral("\nTime: ") +
                               now.toString(Qt::ISODate) + QStringLiteral("\nContact: ") + contact +
                               QStringLiteral("\nTitle: ") + title + QStringLiteral("\n\n") + content +
                               QLatin1Char('\n');
        const QByteArray bytes = report.toUtf8();
        // The count is compared in UTF-8 bytes, not characters, as "é" is one character but two
        // bytes. Flushing here brings out a write error, such as a full disk, while it can still
        // be thrown; the destructor that closes the file could not report it.
        if (out.write(bytes) != bytes.size() || !out.flush())
            throw std::runtime_error("cannot write the feedback file");
        return out.fileName();
    }
    throw std::runtime_error("cannot create a feedback file");
}
