#include "platform_plugins.h"

#include "plugins/platform_channel.h"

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

} // namespace
