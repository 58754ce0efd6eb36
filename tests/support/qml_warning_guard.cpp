#include "qml_warning_guard.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <cstdio>

namespace testsupport {

namespace {

// Warnings of Qt itself that are understood and harmless here. Each entry says why.
const QList<QRegularExpression> &allowed() {
    static const QList<QRegularExpression> list = {
        // QtBluetooth on a machine without BlueZ and D-Bus (build machines, CI): the connection
        // page's Bluetooth search starts and reports "no adapter" to the page.
        QRegularExpression(QStringLiteral("^Cannot find a compatible running Bluez")),
        // The same, from a kernel built without Bluetooth sockets (AF_BLUETOOTH).
        QRegularExpression(QStringLiteral("^Cannot open Bluetooth Management socket")),
        // Qt's network reply, when the flight screen's camera moves while tile requests to the
        // closed loopback port the tests use are failing: Qt reports the refused connection a
        // second time inside QNetworkReplyImpl. The reply is dropped either way; no tile, no
        // state of ours is involved.
        QRegularExpression(
            QStringLiteral("^QNetworkReplyImplPrivate::error: Internal problem, this method must only be called once")),
    };
    return list;
}

QtMessageHandler g_first = nullptr; // the handler found at install()
QtMessageHandler g_next = nullptr;  // where messages are passed on
bool g_onTop = false;
// The test library's handler passes messages back to the one it replaced (this one) once its
// logging has stopped: such a message goes straight to the first handler.
thread_local bool t_inside = false;
QStringList g_stray;

bool isAllowed(const QString &message) {
    for (const QRegularExpression &re : allowed())
        if (re.match(message).hasMatch())
            return true;
    return false;
}

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (t_inside) {
        if (g_first)
            g_first(type, context, message);
        return;
    }
    t_inside = true;
    if (g_next)
        g_next(type, context, message);
    t_inside = false;
    if (type == QtDebugMsg || type == QtInfoMsg || isAllowed(message))
        return;
    QString where;
    if (context.file)
        where = QStringLiteral(" (%1:%2)").arg(QString::fromUtf8(context.file)).arg(context.line);
    const QString text = QStringLiteral("warning printed: ") + message + where;
    if (QTest::currentTestFunction())
        QTest::qFail(text.toUtf8().constData(), context.file ? context.file : __FILE__,
                     context.file ? context.line : __LINE__);
    else
        g_stray.append(text);
}

} // namespace

void QmlWarningGuard::install() {
    g_first = g_next = qInstallMessageHandler(&handle);
    // Watches the event loop until the test library's handler has replaced this one.
    QCoreApplication::instance()->installEventFilter(new QmlWarningGuard);
}

bool QmlWarningGuard::eventFilter(QObject *, QEvent *) {
    if (!g_onTop && QTest::currentTestFunction()) {
        g_onTop = true;
        const QtMessageHandler current = qInstallMessageHandler(&handle);
        if (current != &handle)
            g_next = current;
        QCoreApplication::instance()->removeEventFilter(this);
        deleteLater();
    }
    return false;
}

int QmlWarningGuard::finish(int testResult) {
    // The test library has shut down: whatever the exit handlers still print goes straight to
    // the first handler, never into the library's.
    qInstallMessageHandler(g_first);
    for (const QString &w : std::as_const(g_stray))
        std::fprintf(stderr, "FAIL: %s\n", qPrintable(w));
    return g_stray.isEmpty() ? testResult : std::max(testResult, 1);
}

} // namespace testsupport
