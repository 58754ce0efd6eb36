#pragma once

#include <QString>

namespace testenv {
// Points XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_RUNTIME_DIR at a fresh
// temporary directory for this process, so no test reads or writes the user's real files.
// Call before the Qt application object exists. Returns the directory.
QString isolateUserDirs();
} // namespace testenv
