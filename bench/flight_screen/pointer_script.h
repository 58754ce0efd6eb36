// The same synthetic pointer for the application and for the reference window: left-button drags
// that pan (right, left, down, up and both diagonals, so the view comes back where it began), a
// still moment before each release (no fling), and one wheel step after each drag, in and out by
// turns. Events are sent to the window as the windowing system would hand them over, one every
// `periodMs`, for as long as the script runs.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <array>

namespace flight_bench {

class PointerScript {
public:
    // Drags start around `centre` (window coordinates).
    PointerScript(QWindow *window, QPointF centre, int periodMs = 4) : m_window(window), m_centre(centre) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(periodMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { step(); });
    }

    void start() {
        m_clock.start();
        m_tick = 0;
        m_leg = 0;
        m_timer.start();
    }
    void stop() {
        m_timer.stop();
        if (m_pressed)
            send(QEvent::MouseButtonRelease, m_at, Qt::NoButton);
        m_pressed = false;
    }
    int drags() const { return m_drags; }
    int wheelSteps() const { return m_wheels; }

private:
    static constexpr int kMoves = 60;    // moves per drag
    static constexpr double kStepPx = 6; // 360 px per drag
    static constexpr int kHold = 4;      // still ticks before the release

    void step() {
        static constexpr std::array<QPointF, 6> directions{QPointF(1, 0),  QPointF(-1, 0), QPointF(0, 1),
                                                           QPointF(0, -1), QPointF(1, 1),  QPointF(-1, -1)};
        const QPointF dir = directions[size_t(m_leg % int(directions.size()))];
        if (m_tick == 0) {
            m_at = m_centre - dir * (kMoves * kStepPx / 2);
            send(QEvent::MouseButtonPress, m_at, Qt::LeftButton);
            m_pressed = true;
        } else if (m_tick <= kMoves) {
            m_at += dir * kStepPx;
            send(QEvent::MouseMove, m_at, Qt::LeftButton);
        } else if (m_tick == kMoves + kHold) {
            send(QEvent::MouseButtonRelease, m_at, Qt::NoButton);
            m_pressed = false;
            ++m_drags;
        } else if (m_tick == kMoves + kHold + 1) {
            wheel(m_leg % 2 == 0 ? 120 : -120);
            ++m_wheels;
            m_tick = -1;
            ++m_leg;
        }
        ++m_tick;
    }

    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, at, m_window->mapToGlobal(at), button, buttons, Qt::NoModifier,
                      QPointingDevice::primaryPointingDevice());
        e.setTimestamp(quint64(m_clock.elapsed()));
        QCoreApplication::sendEvent(m_window, &e);
    }

    void wheel(int angle) {
        QWheelEvent e(m_centre, m_window->mapToGlobal(m_centre), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        e.setTimestamp(quint64(m_clock.elapsed()));
        QCoreApplication::sendEvent(m_window, &e);
    }

    QWindow *m_window;
    QPointF m_centre;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QPointF m_at;
    bool m_pressed = false;
    int m_tick = 0, m_leg = 0, m_drags = 0, m_wheels = 0;
};

} // namespace flight_bench
