#pragma once

#include <QObject>
#include <QStringList>

class VoiceService;
namespace sv {
class FakeSpeechEngine;
}

// The voice page's surroundings: a VoiceService on a recording speech engine in the process's
// registry (the page finds it there), and the process's AppState with its voice settings and
// alerts back at their start values. QML: `import Skyvane.Test` and the singleton VoiceFixture.
class VoiceFixture : public QObject {
    Q_OBJECT
public:
    explicit VoiceFixture(QObject *parent = nullptr);
    ~VoiceFixture() override;

    // languages: what the engine lists; a non-empty error makes the listing fail instead.
    Q_INVOKABLE void install(const QStringList &languages, const QString &error = QString());
    Q_INVOKABLE void uninstall();
    Q_INVOKABLE int languageRequests() const;

private:
    sv::FakeSpeechEngine *m_engine = nullptr;
};
