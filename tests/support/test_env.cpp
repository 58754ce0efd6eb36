/*
 * Creates one private directory tree per process and redirects the XDG base directories into it
 * through environment variables.
 */
#include "test_env.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>

namespace testenv {

QString isolateUserDirs() {
    // Static, so the directory lasts until the process exits and is then removed.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/skyvane-test-XXXXXX"));
    const QByteArray root = dir.path().toUtf8();
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const QByteArray sub = root + "/" + QByteArray(name).toLower();
        QDir().mkpath(QString::fromUtf8(sub));
        // XDG_RUNTIME_DIR must be accessible to its owner alone, mode 0700.
        QFile::setPermissions(QString::fromUtf8(sub),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv(name, sub.constData(), 1);
    }
    // No speech-dispatcher daemon is spawned by a test run by hand either.
    ::setenv("SKYVANE_SPEECH_ENGINES", "none", 0);
    return dir.path();
}

} // namespace testenv
