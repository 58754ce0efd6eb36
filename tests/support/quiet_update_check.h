#pragma once

#include "services/update/version_service.h"

#include <reactive/service_registry.h>

#include <memory>

namespace testenv {

// Registers the update service first, asking a closed loopback port: the flight screen keeps this
// registration, so a test program that opens the real home route never reaches the internet
// (its name server included) for the update manifest.
inline VersionService *quietUpdateCheck() {
    VersionService::Environment env;
    env.manifestUrl = QUrl(QStringLiteral("https://127.0.0.1:9/update.json"));
    return sv::ServiceRegistry::instance().putPermanent(std::make_unique<VersionService>(env));
}

} // namespace testenv
