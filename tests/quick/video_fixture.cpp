/*
 * Creates the video controllers that views show and keeps them alive until the fixture goes. The
 * RTSP controller gets fake players from a factory; m_players only notes them, so that
 * playerError() and playerCalls() can reach the newest one.
 */
#include "video_fixture.h"

#include <QQmlEngine>

VideoFixture::VideoFixture(QObject *parent) : QObject(parent) {}

VideoFixture::~VideoFixture() = default;

template <typename T>
T *VideoFixture::keep(std::unique_ptr<T> object) {
    T *raw = object.get();
    // Keeps the QML engine from deleting an object that m_objects owns.
    QQmlEngine::setObjectOwnership(raw, QQmlEngine::CppOwnership);
    m_objects.push_back(std::move(object));
    return raw;
}

RtspFloatingController *VideoFixture::rtsp(const QString &initError) {
    m_players.clear();
    m_initError = initError;
    auto factory = [this](const QUrl &url, const sv::video::PlayerOptions &) {
        auto p = std::make_unique<sv::video::FakeNetworkVideoPlayer>(url);
        // The error is read when a player is made, not when the factory is, so a retry after the
        // first failure gets a player that works.
        if (!m_initError.isEmpty())
            p->failWith(QStringLiteral("initialize"), m_initError, sv::video::PlayerFailure::unreachable);
        m_initError.clear(); // only the first player fails
        m_players.push_back(p.get());
        return p;
    };
    auto *c = keep(std::make_unique<RtspFloatingController>(QStringLiteral("rtsp://127.0.0.1:9/test"), factory));
    c->onStart();
    return c;
}

void VideoFixture::playerError(const QString &text) {
    if (m_players.empty() || !m_players.back())
        return;
    // Changes a copy of the player's current value, so everything but the error text stays as it
    // was.
    sv::video::PlayerValue v = m_players.back()->value();
    v.errorDescription = text;
    m_players.back()->setValue(v);
}

QStringList VideoFixture::playerCalls() const {
    return m_players.empty() || !m_players.back() ? QStringList() : m_players.back()->calls();
}

OpenipcFloatingController *VideoFixture::openipcWindow() {
    return keep(std::make_unique<OpenipcFloatingController>([this] { ++m_closes; }));
}

OpenipcViewController *VideoFixture::openipcPage() {
    auto *c = keep(std::make_unique<OpenipcViewController>());
    c->onStart();
    return c;
}
