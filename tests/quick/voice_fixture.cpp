/*
 * Puts a fresh VoiceService with a fake speech engine into the process-wide registry and resets
 * the voice settings in AppState. The service gets its engine from a factory, which leaves a
 * non-owning pointer here so that the request count can be read. Both install and uninstall first
 * take the earlier service out.
 */
#include "voice_fixture.h"

#include "services/voice/voice_service.h"
#include "states/app_state.h"

#include <reactive/service_registry.h>
#include <speech/fake_speech_engine.h>

VoiceFixture::VoiceFixture(QObject *parent) : QObject(parent) {}

VoiceFixture::~VoiceFixture() { uninstall(); }

void VoiceFixture::install(const QStringList &languages, const QString &error) {
    uninstall();
    AppState &app = AppState::instance();
    app.updateTtsEnabled(true);
    app.updateTtsLanguage(QString());
    app.updateTtsSpeechRate(0.5);
    app.updateTtsVolume(1.0);
    app.updateAlertInterval(30);
    while (app.customAlerts().size() > 0)
        app.removeCustomAlert(0);
    auto service = std::make_unique<VoiceService>(
        app, [] { return nullptr; },
        [this, languages, error] {
            auto engine = std::make_unique<sv::FakeSpeechEngine>();
            engine->setAvailableLanguages(languages);
            if (!error.isEmpty())
                engine->setLanguagesError(error);
            // The caller takes ownership, so this pointer only observes. Until the factory has
            // run, languageRequests gives 0.
            m_engine = engine.get();
            return engine;
        });
    sv::ServiceRegistry::instance().putPermanent(std::move(service));
}

void VoiceFixture::uninstall() {
    sv::ServiceRegistry::instance().remove<VoiceService>();
    m_engine = nullptr;
}

int VoiceFixture::languageRequests() const { return m_engine ? m_engine->languageRequests() : 0; }
