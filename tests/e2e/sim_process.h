#pragma once

// The simulator as a separate process for the end-to-end tests, and a wait that keeps the event
// loop turning.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <functional>

namespace e2e {

inline bool waitFor(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The simulator as a separate process; its first output line names the port it listens on.
class SimProcess {
public:
    explicit SimProcess(const QStringList &args) {
        m_process.setProgram(QStringLiteral(SKYVANE_SIM_EXE));
        m_process.setArguments(args + QStringList{QStringLiteral("--quit-after"), QStringLiteral("120000")});
        m_process.start();
    }
    ~SimProcess() {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    int waitForPort(const QString &kind) {
        const QRegularExpression line(QStringLiteral("skyvane-sim %1 127\\.0\\.0\\.1:(\\d+)").arg(kind));
        QByteArray out;
        waitFor(
            [&] {
                out += m_process.readAllStandardOutput();
                return line.match(QString::fromUtf8(out)).hasMatch();
            },
            10000);
        const auto m = line.match(QString::fromUtf8(out));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

private:
    QProcess m_process;
};

} // namespace e2e
