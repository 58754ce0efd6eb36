#pragma once

// A field's surroundings for tests: a TelemetryService of its own whose adapter records every
// parameter write and answers it as the test says, a link that is up or down, and the vehicle's
// parameter list, which the test fills through the record's writer.

#include "support/fake_adapter.h"
#include "support/future_wait.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"

#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "widgets/params/param_field.h"
#include "widgets/params/param_field_set.h"

#include <QList>
#include <QPair>

#include <memory>

namespace paramtest {

// How the vehicle answers a write.
enum class Answer { confirm, refuse, never };

class WriteAdapter : public NullAdapter {
public:
    WriteAdapter(TelemetryWriter &d, const Answer &answer, const QStringList &refused,
                 QList<QPair<QString, double>> &writes)
        : NullAdapter(d, QStringLiteral("mavlink")), m_answer(answer), m_refused(refused), m_writes(writes) {}

protected:
    QFuture<void> doSetParameter(const QString &name, double value) override {
        m_writes.append({name, value});
        if (m_refused.contains(name))
            return QtFuture::makeExceptionalFuture(AdapterError(QStringLiteral("value differs")));
        switch (m_answer) {
            case Answer::confirm: return done();
            case Answer::refuse: return QtFuture::makeExceptionalFuture(AdapterError(QStringLiteral("value differs")));
            case Answer::never: break;
        }
        return QtFuture::makeExceptionalFuture(UnconfirmedWrite(QStringLiteral("no answer")));
    }

private:
    const Answer &m_answer;
    const QStringList &m_refused;
    QList<QPair<QString, double>> &m_writes;
};

struct Harness {
    Harness() {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        telemetry =
            std::make_unique<TelemetryService>(writer, [this](const QString &, TelemetryWriter &d, const LinkSender &) {
                return std::make_unique<WriteAdapter>(d, answer, refused, writes);
            });
        telemetry->setAdapter(QStringLiteral("mavlink"));
    }
    ParamFieldEnv env() {
        return {telemetry.get(), [this] { return linkUp; }};
    }
    void set(const char *name, double value) {
        writer.updateParameter(Parameter(QString::fromLatin1(name), value, QString(), 0, 0, 9));
    }
    std::unique_ptr<ParamField> field(QStringList names, ParamField::Type type = ParamField::Real) {
        auto f = std::make_unique<ParamField>(env(), names.first(), names, type);
        f->follow();
        return f;
    }

    TelemetryWriter writer;
    std::unique_ptr<TelemetryService> telemetry;
    Answer answer = Answer::confirm;
    QStringList refused; // names refused whatever `answer` says
    QList<QPair<QString, double>> writes;
    bool linkUp = true;
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
};

// Lets finished writes report back through their continuations.
inline void pump() {
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

// The reason a finished write failed with, or none.
inline std::optional<ParamWriteError::Reason> failure(QFuture<void> f) {
    settle(f);
    return ParamWriteError::reasonOf(f);
}

} // namespace paramtest
