/*
 * Runs an update check as a chain: checkForUpdates sends the request, finishReply judges the
 * answer, and finish logs a failure, clears the checking flag and completes the future. A refused
 * address goes straight to finish, and a timeout aborts the reply so that it takes the same path
 * as an answer. The Check object carries what one run needs between these steps. The stored
 * manifest changes only when a larger build is found; the release notes, the forced flag and
 * doUpdate all read it.
 */
#include "version_service.h"

#include "states/app_state.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/package_info.h"
#include "utils/ui_util.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>

#include <stdexcept>

const QUrl VersionService::kManifestUrl(QStringLiteral("https://download.skyvane.example/update.json"));
const QUrl VersionService::kChineseDownloadPage(QStringLiteral("https://www.skyvane.example/zh/download"));
const QUrl VersionService::kInternationalDownloadPage(QStringLiteral("https://www.skyvane.example/en/products"));

// The state of one run, kept alive by the timer and reply handlers that capture it. The reply is a
// QPointer, so it reads as null once the reply has been deleted.
struct VersionService::Check {
    bool showNoUpdateDialog = false;
    qint64 localBuild = 0;
    QPointer<QNetworkReply> reply;
    sv::TimerHandle timeout;
    bool timedOut = false;
    Completer<void> done;
};

namespace {

// The body as text: in the character set the content type names, UTF-8 when it names none.
// Bytes that are invalid in that set are an error.
QString decodeBody(const QByteArray &body, const QString &contentType) {
    // For the content type application/json; charset="GBK" this captures GBK, without the quotes;
    // a semicolon or a space also ends the name.
    static const QRegularExpression charsetRe(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charsetRe.match(contentType);
    const QString charset = m.hasMatch() ? m.captured(1) : QStringLiteral("utf-8");
    QStringDecoder decoder(charset.toLatin1().constData());
    if (!decoder.isValid())
        throw std::runtime_error("unknown character set " + charset.toStdString());
    // The decoder works lazily: the conversion to QString is what runs it, so the error state
    // below is meaningful only after this line.
    QString text = decoder(body);
    if (decoder.hasError())
        throw std::runtime_error("body is not valid " + charset.toStdString());
    return text;
}

} // namespace

VersionService::VersionService(Environment environment) : m_env(std::move(environment)) {
    // Empty functions are filled in here, so the rest of the class can call them without testing
    // them first.
    if (!m_env.localBuildNumber)
        m_env.localBuildNumber = [] { return PackageInfo::current().buildNumber; };
    if (!m_env.chinese)
        m_env.chinese = [] { return AppState::instance().language() == Language::chinese; };
    // The notes are picked by language when read, so a language change alters releaseNotes even
    // though the manifest stays the same.
    connect(&AppTranslations::instance(), &AppTranslations::localeChanged, this, &VersionService::releaseNotesChanged);
}

VersionService::~VersionService() {
    // A check still running ends quietly with the service (no log line from a dying object).
    if (m_network)
        for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>())
            reply->disconnect(this);
}

bool VersionService::isChinese() const { return m_env.chinese(); }

QString VersionService::releaseNotes() const {
    return m_latest ? m_latest->getLocalizedDescription(isChinese()) : QString();
}

QFuture<void> VersionService::checkForUpdates(bool showNoUpdateDialog) {
    auto check = std::make_shared<Check>();
    check->showNoUpdateDialog = showNoUpdateDialog;
    setIsChecking(true);
    QFuture<void> result = check->done.future();
    try {
        // An exception thrown by a supplied build number function is caught below as well, so the
        // caller gets an already completed future and not an exception.
        check->localBuild = buildNumberValue(m_env.localBuildNumber());
        if (m_env.manifestUrl.scheme() != QLatin1String("https"))
            throw std::runtime_error("refusing a manifest address that is not HTTPS: " +
                                     m_env.manifestUrl.toString().toStdString());
    } catch (const std::exception &e) {
        finish(check, QString::fromUtf8(e.what()));
        return result;
    }
    // The manager is created by the first check that gets this far and reused afterwards; as a
    // child object it is deleted with the service.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_env.manifestUrl);
    // A redirect may not leave HTTPS.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    check->reply = reply;
    check->timeout = sv::Scheduler::current().singleShot(kTimeoutMs, reply, [check] {
        // The flag must be set before the abort, because abort makes the reply emit finished, and
        // finishReply reads the flag to tell a timeout from other network errors.
        check->timedOut = true;
        if (check->reply)
            check->reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, check] { finishReply(check); });
    return result;
}

void VersionService::finishReply(const std::shared_ptr<Check> &check) {
    check->timeout.cancel();
    QNetworkReply *reply = check->reply;
    if (!reply)
        return;
    // This runs inside the reply's own signal, so the deletion has to wait for the event loop; the
    // body and headers can still be read below.
    reply->deleteLater();
    try {
        // Tested first because an aborted reply also carries an error and would otherwise be
        // logged as a cancelled operation.
        if (check->timedOut)
            throw std::runtime_error("no answer within 10 s");
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 means that no HTTP answer arrived, as with a failed host lookup. A 404 also
        // sets the reply's error, but it has a status and so falls through to the message with the
        // number.
        if (reply->error() != QNetworkReply::NoError && status == 0)
            throw std::runtime_error(reply->errorString().toStdString());
        if (status != 200)
            throw std::runtime_error("Server returned " + std::to_string(status));
        const QString text = decodeBody(reply->readAll(), reply->header(QNetworkRequest::ContentTypeHeader).toString());
        QJsonParseError parseError;
        // The JSON parser takes UTF-8 only, so a body sent in another character set is passed on
        // re-encoded from the decoded text.
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw std::runtime_error("manifest is not JSON: " + parseError.errorString().toStdString());
        if (!doc.isObject())
            throw std::runtime_error("manifest is not a JSON object");
        VersionInfo info = VersionInfo::fromJson(doc.object());
        // Compared as integers, 99 is below 100, which a text comparison would get wrong. With
        // local build 120, "121" opens the dialog, while "120" or an unreadable number does not.
        if (check->localBuild < buildNumberValue(info.buildNumber)) {
            // Stored before the signals and before the dialog opens, so whoever reacts to them
            // reads the new manifest. A manifest that fails to parse never gets here and leaves
            // the earlier one in place.
            m_latest = std::move(info);
            emit latestVersionChanged();
            emit releaseNotesChanged();
            setUpdateDialogOpen(true);
        } else if (check->showNoUpdateDialog) {
            setNoUpdateDialogOpen(true);
        }
    } catch (const std::exception &e) {
        finish(check, QString::fromUtf8(e.what()));
        return;
    }
    finish(check, {});
}

void VersionService::finish(const std::shared_ptr<Check> &check, const QString &error) {
    // Null, not empty, marks success: an exception with an empty message still gives a non-null
    // text and counts as a failure.
    if (!error.isNull()) {
        LogUtil::e(QStringLiteral("版本检测失败: ") + error);
        if (check->showNoUpdateDialog)
            UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("version.check_failed")));
    }
    // The flag is cleared before the future completes, so code waiting on the future does not see
    // this check as still running.
    setIsChecking(false);
    check->done.complete();
}

void VersionService::doUpdate() {
    if (!m_latest)
        return;
    // The language is read at the moment of the click, so a switch made while the dialog is open
    // decides which page opens.
    const QUrl page = isChinese() ? kChineseDownloadPage : kInternationalDownloadPage;
    if (!UrlOpenerUtil::open(page, m_env.opener)) {
        LogUtil::e(QStringLiteral("无法打开下载链接: ") + QStringLiteral("Cannot launch URL: ") + page.toString());
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("version.open_failed")));
    }
    setUpdateDialogOpen(false);
}

void VersionService::dismissUpdateDialog() {
    if (!forceUpdate())
        setUpdateDialogOpen(false);
}
