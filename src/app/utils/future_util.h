#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPromise>

#include <exception>
#include <memory>

// Runs fn(future) on ctx's thread once the future has finished; dropped when ctx is destroyed
// first. A small replacement for QFuture::then(context, ...), which asserts in Qt 6.4 when the
// context dies before the future finishes.
template <typename T, typename F>
void whenFinished(const QFuture<T> &future, QObject *ctx, F fn) {
    auto *watcher = new QFutureWatcher<T>(ctx);
    QObject::connect(watcher, &QFutureWatcherBase::finished, ctx, [watcher, fn = std::move(fn)]() mutable {
        QFuture<T> f = watcher->future();
        watcher->deleteLater();
        fn(f);
    });
    watcher->setFuture(future);
}

// The exception a finished future holds, or none.
template <typename T>
std::exception_ptr futureException(QFuture<T> future) {
    try {
        future.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            (void)future.result();
        return nullptr;
    } catch (...) {
        return std::current_exception();
    }
}

// The error text of a finished future (empty when it finished without an exception).
template <typename T>
QString futureErrorText(QFuture<T> future) {
    const std::exception_ptr error = futureException(future);
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// A promise shared by callbacks; the first settlement wins.
template <typename T>
class Completer {
public:
    Completer() : m_p(std::make_shared<QPromise<T>>()) { m_p->start(); }
    QFuture<T> future() const { return m_p->future(); }
    bool pending() const { return !m_p->future().isFinished(); }
    template <typename U = T>
    void complete(const U &value) {
        if (!pending())
            return;
        m_p->addResult(value);
        m_p->finish();
    }
    void complete() {
        if (!pending())
            return;
        m_p->finish();
    }
    template <typename E>
    void fail(const E &error) {
        if (!pending())
            return;
        m_p->setException(std::make_exception_ptr(error));
        m_p->finish();
    }
    // Passes an error on as it was thrown.
    void fail(std::exception_ptr error) {
        if (!pending())
            return;
        m_p->setException(error);
        m_p->finish();
    }

private:
    std::shared_ptr<QPromise<T>> m_p;
};
