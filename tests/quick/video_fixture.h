#pragma once

#include "pages/main/openipc/openipc_floating_controller.h"
#include "pages/main/rtsp/rtsp_floating_controller.h"
#include "pages/openipc_view_page/openipc_view_controller.h"
#include "video/fake_network_video_player.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

// The video windows' controllers for the Qt Quick tests: the RTSP window on fake players the test
// plays the stream's side of, and the OpenIPC window and page (no native view, as on this desktop).
class VideoFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(int playerCount READ playerCount)
    Q_PROPERTY(int closeCount READ closeCount)

public:
    explicit VideoFixture(QObject *parent = nullptr);
    ~VideoFixture() override;

    // A started RTSP window; its first player fails to initialise with initError when one is given.
    Q_INVOKABLE RtspFloatingController *rtsp(const QString &initError = {});
    // The newest player reports a stream error.
    Q_INVOKABLE void playerError(const QString &text);
    // The calls the newest player received.
    Q_INVOKABLE QStringList playerCalls() const;
    // A fresh OpenIPC window controller; its close button counts in closeCount.
    Q_INVOKABLE OpenipcFloatingController *openipcWindow();
    Q_INVOKABLE OpenipcViewController *openipcPage();

    int playerCount() const { return static_cast<int>(m_players.size()); }
    int closeCount() const { return m_closes; }

private:
    template <typename T>
    T *keep(std::unique_ptr<T> object);

    std::vector<QPointer<sv::video::FakeNetworkVideoPlayer>> m_players;
    QString m_initError;
    std::vector<std::unique_ptr<QObject>> m_objects;
    int m_closes = 0;
};
