#pragma once

#include "utils/mavlink_command_util.h"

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

// Captures every frame the command builders hand over, and puts the process-wide target system
// back to its start value, for the lifetime of the object.
class SentFrames {
public:
    explicit SentFrames(std::function<void(const QByteArray &)> extra = {}) {
        MavlinkCommandUtil::setTargetSystemId(1);
        MavlinkCommandUtil::setFrameSink([this, extra](const QByteArray &f) {
            frames.append(f);
            if (extra)
                extra(f);
        });
    }
    ~SentFrames() {
        MavlinkCommandUtil::setFrameSink({});
        MavlinkCommandUtil::setTargetSystemId(1);
    }
    SentFrames(const SentFrames &) = delete;
    SentFrames &operator=(const SentFrames &) = delete;

    QList<QByteArray> frames;
};
