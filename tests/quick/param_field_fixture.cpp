#include "param_field_fixture.h"

#include "app/widgets/params/param_field_harness.h"

#include <QProcess>

namespace {

// Ties each field's key to its parameter and kind. install() gives the vehicle no ARSPD_USE, so
// "absent" shows a field whose parameter is missing until a test reports it.
constexpr ParamFieldSpec kFields[] = {
    {"throttle", {"THR_MAX"}, ParamField::Whole},          {"climb", {"TECS_CLMB_MAX"}, ParamField::Real},
    {"serial1", {"SERIAL1_PROTOCOL"}, ParamField::Choice}, {"serial2", {"SERIAL2_PROTOCOL"}, ParamField::Choice},
    {"log", {"LOG_BITMASK"}, ParamField::Bitmask},         {"stall", {"STALL_PREVENTION"}, ParamField::Switch},
    {"absent", {"ARSPD_USE"}, ParamField::Switch},
};

} // namespace

ParamFieldFixture::ParamFieldFixture(QObject *parent) : QObject(parent) {}

ParamFieldFixture::~ParamFieldFixture() { uninstall(); }

QObject *ParamFieldFixture::fields() const { return m_fields; }

void ParamFieldFixture::install() {
    uninstall();
    m_harness = std::make_unique<paramtest::Harness>();
    // The log mask is 1048576 + 11 = 1048587, that is bits 0, 1, 3 and 20; a double holds it
    // exactly.
    for (const auto &[name, value] : {std::pair{"THR_MAX", 75.0},
                                      {"TECS_CLMB_MAX", 5.0},
                                      {"SERIAL1_PROTOCOL", 2.0},
                                      {"SERIAL2_PROTOCOL", 120.0},
                                      {"LOG_BITMASK", double((1 << 20) | 0b1011)},
                                      {"STALL_PREVENTION", 1.0}})
        m_harness->set(name, value);
    m_fields = new ParamFieldSet(m_harness->env(), kFields, this);
    emit installed();
}

void ParamFieldFixture::uninstall() {
    delete m_fields;
    m_fields = nullptr;
    m_harness.reset();
}

void ParamFieldFixture::report(const QString &name, double value) {
    if (m_harness)
        m_harness->set(name.toLatin1().constData(), value);
}

void ParamFieldFixture::refuseWrites(bool refuse) {
    if (m_harness)
        m_harness->answer = refuse ? paramtest::Answer::refuse : paramtest::Answer::confirm;
}

int ParamFieldFixture::writeCount() const { return m_harness ? int(m_harness->writes.size()) : 0; }

double ParamFieldFixture::lastWrite(const QString &name) const {
    // The newest write to a name wins. NaN stands for no write and equals nothing, itself
    // included, so a test has to check for it with isNaN().
    if (m_harness)
        for (auto it = m_harness->writes.crbegin(); it != m_harness->writes.crend(); ++it)
            if (it->first == name)
                return it->second;
    return qQNaN();
}

void ParamFieldFixture::settle() { paramtest::pump(); }

void ParamFieldFixture::answerQuestion(bool yes) {
    // The answer may set off further work, so events are pumped before returning.
    if (m_harness)
        m_harness->ui.answer(yes);
    paramtest::pump();
}

bool ParamFieldFixture::captureScreen(const QString &path) const {
    // The `import` tool grabs an X11 root window, so without a display nothing is started.
    // execute() waits for the tool and returns a negative code when it cannot start or crashes,
    // which also gives false.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    return QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}) == 0;
}
