#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace testenv {

// Starts the simulated vehicle program with its arguments and waits (up to 10 s) for its line
// "skyvane-sim tcp 127.0.0.1:PORT" (port 0 asks for any free one). The port it listens on, or -1
// when it did not come up.
inline int startSimulator(QProcess &sim, const QString &program, const QStringList &arguments) {
    sim.setProgram(program);
    sim.setArguments(arguments);
    sim.start();
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (!out.contains("skyvane-sim tcp") && t.elapsed() < 10000) {
        sim.waitForReadyRead(100);
        out += sim.readAllStandardOutput();
    }
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(skyvane-sim tcp 127\.0\.0\.1:(\d+))")).match(QString::fromUtf8(out));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace testenv
