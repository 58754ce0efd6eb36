#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>

#include <gtest/gtest.h>

// Runs the event loop until the future has finished (at most 10 s) and its continuations, queued
// behind it on the loop, have landed.
template <typename T>
QFuture<T> settle(QFuture<T> f) {
    QElapsedTimer t;
    t.start();
    while (!f.isFinished() && t.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(f.isFinished()) << "the future never finished";
    QCoreApplication::processEvents();
    return f;
}
