#pragma once

// Registers the platform layers the application library reaches, in their fixed order.
void registerGeneratedPlugins();
