#pragma once

#include "services/telemetry/protocol/link_sender.h"
#include "services/telemetry/protocol/mavlink_command_sender.h"

#include "mavlink/frame.h"
#include "mavlink/serializer.h"

#include <QByteArray>
#include <QList>

#include <functional>

// A MAVLink 2 frame of `message` as a vehicle component sends it.
template <typename M>
QByteArray vehicleFrame(const M &message, uint8_t systemId = 1, uint8_t componentId = 1) {
    const auto f = mavlink::encodeV2(message, {0, systemId, componentId});
    return QByteArray(reinterpret_cast<const char *>(f.bytes.data()), qsizetype(f.size));
}

// A link that keeps every frame handed to it (and runs `extra` on each, which may throw to
// play a failing transport). Hand link() to the adapter or command sender under test.
class SentFrames {
public:
    explicit SentFrames(std::function<void(const QByteArray &)> extra = {}) : m_extra(std::move(extra)) {}
    SentFrames(const SentFrames &) = delete;
    SentFrames &operator=(const SentFrames &) = delete;

    LinkSender link() {
        return LinkSender(
            [this](const QByteArray &f, QString &) {
                frames.append(f);
                if (m_extra)
                    m_extra(f);
                return true;
            },
            [] { return true; });
    }

    QList<QByteArray> frames;

private:
    std::function<void(const QByteArray &)> m_extra;
};
