#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>

#include <gtest/gtest.h>

#include <functional>

// Runs the event loop until the future has finished (at most 10 s) and its continuations, queued
// behind it on the loop, have landed. `eachRound` runs after every turn of the loop (a test on a
// manual clock advances it there).
template <typename T>
QFuture<T> settle(QFuture<T> f, const std::function<void()> &eachRound = {}) {
    QElapsedTimer t;
    t.start();
    while (!f.isFinished() && t.elapsed() < 10'000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (eachRound)
            eachRound();
    }
    EXPECT_TRUE(f.isFinished()) << "the future never finished";
    QCoreApplication::processEvents();
    return f;
}
