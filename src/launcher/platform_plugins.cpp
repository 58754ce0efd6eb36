#include "platform_plugins.h"

#include "plugins/platform_channel.h"

void registerGeneratedPlugins() {
    // On this desktop each layer is part of the application library itself (Qt modules and
    // libraries linked into it); registering records which layers the launcher provides.
    for (const char *name : {"DeviceInfoPlugin", "BluetoothLowEnergyPlugin", "SerialPortPlugin", "TextToSpeechPlugin",
                             "NetworkVideoPlayerPlugin", "LocationPlugin", "PackageInfoPlugin", "PathProviderPlugin",
                             "KeyValuePreferencesPlugin", "SqlitePlugin", "UrlLauncherPlugin",
                             "SystemVideoPlayerPlugin", "WakeLockPlugin"})
        PluginRegistry::registerPlugin(QString::fromLatin1(name));
}
