#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QThread>

#include "services/connection/connection_interface.h"
#include "utils/future_util.h"
#include "support/log_capture.h"

#include <algorithm>

// Runs the event loop until the condition holds or the time is up (real time: only for real
// sockets and worker threads, never for protocol time-outs).
template <typename Pred>
bool waitUntil(Pred pred, int timeoutMs = 5000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!pred())
            QThread::msleep(1);
    }
    return true;
}

template <typename T>
bool waitFinished(const QFuture<T> &future, int timeoutMs = 5000) {
    return waitUntil([&] { return future.isFinished(); }, timeoutMs);
}

// Records what a transport hands on and every change of its flag.
struct Probe {
    explicit Probe(ConnectionInterface &link) {
        link.setOnDataReceived([this](const QByteArray &block) { blocks.append(block); });
        QObject::connect(&link, &ConnectionInterface::isConnectedChanged, &context,
                         [this](bool connected) { states.append(connected); });
    }
    QByteArray joined() const { return blocks.join(); }
    QObject context;
    QList<QByteArray> blocks;
    QList<bool> states;
};

// Records of the capture that start with the text.
inline int countLog(const testsupport::LogCapture &log, const QString &prefix) {
    return static_cast<int>(std::count_if(log.records.begin(), log.records.end(),
                                          [&](const QString &record) { return record.startsWith(prefix); }));
}
inline bool hasLog(const testsupport::LogCapture &log, const QString &prefix) { return countLog(log, prefix) > 0; }
