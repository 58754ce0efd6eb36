/*
 * Announces toasts and yes/no questions as signals and routes each answer back to whoever asked. A
 * toast request is moved to this object's own thread, then emitted with its title and duration. A
 * question gets a fresh id and an entry in the pending map; answerConfirm() removes the entry,
 * emits the answer and runs the stored callback, which completes the future for C++ callers.
 */
#include "ui_util.h"

#include "translations/app_translations.h"
#include "utils/toast_sink.h"

#include <QJSEngine>
#include <QPromise>
#include <QThread>

#include <memory>

namespace {
QString kindName(ToastKind kind) {
    switch (kind) {
        case ToastKind::success: return QStringLiteral("success");
        case ToastKind::error: return QStringLiteral("error");
        case ToastKind::warning: return QStringLiteral("warning");
        case ToastKind::info: break;
    }
    return QStringLiteral("info");
}
} // namespace

UiUtil &UiUtil::instance() {
    // Never deleted, so the pointer captured by the toast handler stays valid through shutdown.
    // The thread that calls this first becomes the object's thread and must run an event loop for
    // queued calls to arrive.
    static UiUtil *util = new UiUtil();
    return *util;
}

UiUtil *UiUtil::create(QQmlEngine *, QJSEngine *) {
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

UiUtil::UiUtil() {
    // One road to the overlay: toasts raised through ToastSink arrive here.
    ToastSink::setHandler([this](ToastKind kind, const QString &message) { show(kindName(kind), message); });
}

void UiUtil::show(const QString &kind, const QString &message) {
    if (QThread::currentThread() != thread()) {
        // The queued copy enters show() again in the object's thread, where the thread test lets
        // it through.
        QMetaObject::invokeMethod(
            this, [this, kind, message] { show(kind, message); }, Qt::QueuedConnection);
        return;
    }
    emit toastRequested(kind, AppTranslations::tr(kind), message, durationMs(kind));
}

QFuture<bool> UiUtil::showConfirmDialog(const QString &title, const QString &message, const QString &cancelText,
                                        const QString &confirmText) {
    // QPromise can only be moved, but std::function needs a copyable callable, so the lambda holds
    // it through a shared pointer.
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> future = promise->future();
    instance().startConfirm(title, message, cancelText, confirmText, [promise](bool answer) {
        promise->addResult(answer);
        promise->finish();
    });
    return future;
}

int UiUtil::requestConfirm(const QString &title, const QString &message, const QString &cancelText,
                           const QString &confirmText) {
    return startConfirm(title, message, cancelText, confirmText, {});
}

int UiUtil::startConfirm(const QString &title, const QString &message, const QString &cancelText,
                         const QString &confirmText, std::function<void(bool)> onAnswer) {
    const int id = ++m_lastConfirmId;
    // Stored before the signal goes out, because a directly connected host may answer while
    // confirmRequested is still being emitted.
    m_pending.emplace(id, std::move(onAnswer));
    if (m_hosts == 0) {
        // No window to ask in: the question counts as dismissed. The answer still comes later,
        // never inside this call, like every other answer.
        QMetaObject::invokeMethod(
            this, [this, id] { answerConfirm(id, false); }, Qt::QueuedConnection);
        return id;
    }
    emit confirmRequested(id, title, message, cancelText, confirmText);
    return id;
}

void UiUtil::answerConfirm(int id, bool answer) {
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    // The callback is taken out and the entry erased before anything is notified, so a second
    // answer from inside a listener finds nothing and the callback can safely start another
    // question.
    const std::function<void(bool)> onAnswer = std::move(it->second);
    m_pending.erase(it);
    emit confirmAnswered(id, answer);
    if (onAnswer)
        onAnswer(answer);
}
