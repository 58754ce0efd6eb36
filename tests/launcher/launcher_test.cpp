#include "platform_plugins.h"

#include "plugins/platform_channel.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace {

// The launcher registers the thirteen platform layers, in this order.
TEST(LauncherTest, RegistersTheThirteenPlatformLayersInOrder) {
    registerGeneratedPlugins();
    EXPECT_THAT(PluginRegistry::registeredPlugins(),
                testing::ElementsAre(QStringLiteral("DeviceInfoPlugin"), QStringLiteral("BluetoothLowEnergyPlugin"),
                                     QStringLiteral("SerialPortPlugin"), QStringLiteral("TextToSpeechPlugin"),
                                     QStringLiteral("NetworkVideoPlayerPlugin"), QStringLiteral("LocationPlugin"),
                                     QStringLiteral("PackageInfoPlugin"), QStringLiteral("PathProviderPlugin"),
                                     QStringLiteral("KeyValuePreferencesPlugin"), QStringLiteral("SqlitePlugin"),
                                     QStringLiteral("UrlLauncherPlugin"), QStringLiteral("SystemVideoPlayerPlugin"),
                                     QStringLiteral("WakeLockPlugin")));
}

// A settings folder that cannot be made: the program logs why, shows no page and ends with 1,
// instead of running on with no window that could close it.
TEST(LauncherTest, EndsWhenItsBasicServicesCannotStart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile blocker(dir.filePath(QStringLiteral("config")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder would go
    blocker.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config/below")));
    for (const char *name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "HOME"}) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QDir().mkpath(path));
        env.insert(QString::fromLatin1(name), path);
    }
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(SKYVANE_EXE), {});
    ASSERT_TRUE(app.waitForStarted(10000));
    const bool ended = app.waitForFinished(30000);
    if (!ended)
        app.kill();
    ASSERT_TRUE(ended) << "still running with no page";
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 1);
    EXPECT_THAT(app.readAllStandardError().toStdString(), testing::HasSubstr("cannot create settings folder"));
}

} // namespace
