#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>

class QJSEngine;
class QQmlEngine;

// Short toasts with a translated title ("success", "error", "info" for 2 s, "warning" for 3 s)
// and the shared yes/no question. Any code may raise either; the shell's toast overlay and
// confirmation host (QML) show what this object announces. Background code that only knows
// ToastSink reaches the same overlay: this object installs itself as the sink's handler.
class UiUtil : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static UiUtil &instance();
    // QML's singleton is this instance (the engine does not own it).
    static UiUtil *create(QQmlEngine *, QJSEngine *);

    static void showSuccessSnackBar(const QString &message) { instance().show(QStringLiteral("success"), message); }
    static void showErrorSnackBar(const QString &message) { instance().show(QStringLiteral("error"), message); }
    static void showInfoSnackBar(const QString &message) { instance().show(QStringLiteral("info"), message); }
    static void showWarningSnackBar(const QString &message) { instance().show(QStringLiteral("warning"), message); }

    static int durationMs(const QString &kind) { return kind == QLatin1String("warning") ? 3000 : 2000; }

    // kind is one of "success", "error", "info", "warning". Callable from any thread: a request
    // from a worker is passed to the event loop first.
    Q_INVOKABLE void show(const QString &kind, const QString &message);

    // Closes every toast on screen (a menu opening over them, for example).
    Q_INVOKABLE void dismissAll() { emit dismissAllRequested(); }

    // The yes/no question: true when the user confirms; false when they cancel, dismiss the
    // dialog any other way, or when no confirmation host is there to show it. Empty button
    // texts mean the defaults ("dialog.cancel", "dialog.confirm").
    static QFuture<bool> showConfirmDialog(const QString &title, const QString &message, const QString &cancelText = {},
                                           const QString &confirmText = {});

    // The same question for QML: returns the request id; the answer comes with confirmAnswered.
    Q_INVOKABLE int requestConfirm(const QString &title, const QString &message, const QString &cancelText,
                                   const QString &confirmText);
    // The confirmation host's answer. The first answer of a request counts; later ones and
    // unknown ids are ignored.
    Q_INVOKABLE void answerConfirm(int id, bool answer);
    // Requests not answered yet.
    Q_INVOKABLE int pendingConfirmCount() const { return static_cast<int>(m_pending.size()); }
    // A confirmation host announces itself while it can show questions (QML connections cannot
    // be counted reliably, so hosts say so themselves).
    Q_INVOKABLE void attachConfirmHost() { ++m_hosts; }
    Q_INVOKABLE void detachConfirmHost() {
        if (m_hosts > 0)
            --m_hosts;
    }

signals:
    // title is the kind's translated text at the moment of the request.
    void toastRequested(const QString &kind, const QString &title, const QString &message, int durationMs);
    void dismissAllRequested();
    void confirmRequested(int id, const QString &title, const QString &message, const QString &cancelText,
                          const QString &confirmText);
    void confirmAnswered(int id, bool answer);

private:
    UiUtil();
    int startConfirm(const QString &title, const QString &message, const QString &cancelText,
                     const QString &confirmText, std::function<void(bool)> onAnswer);

    std::map<int, std::function<void(bool)>> m_pending;
    int m_lastConfirmId = 0;
    int m_hosts = 0;
};
