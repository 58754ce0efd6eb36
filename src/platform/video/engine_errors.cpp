#include "video/engine_errors.h"

#include <gst/gst.h>

namespace sv::video {

namespace {
PlayerFailure beforeThePicture(const GError *err) {
    if (err->domain == GST_RESOURCE_ERROR) {
        switch (err->code) {
            case GST_RESOURCE_ERROR_NOT_FOUND: return PlayerFailure::notFound;
            case GST_RESOURCE_ERROR_NOT_AUTHORIZED: return PlayerFailure::refused;
            case GST_RESOURCE_ERROR_OPEN_READ:
            case GST_RESOURCE_ERROR_OPEN_WRITE:
            case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
            case GST_RESOURCE_ERROR_READ:
            case GST_RESOURCE_ERROR_WRITE:
            case GST_RESOURCE_ERROR_SEEK:
            case GST_RESOURCE_ERROR_SYNC:
            case GST_RESOURCE_ERROR_BUSY:
            case GST_RESOURCE_ERROR_CLOSE:
            case GST_RESOURCE_ERROR_SETTINGS: return PlayerFailure::unreachable;
            default: return PlayerFailure::failed;
        }
    }
    if (err->domain == GST_STREAM_ERROR)
        return err->code == GST_STREAM_ERROR_FAILED ? PlayerFailure::failed : PlayerFailure::unsupported;
    if (err->domain == GST_CORE_ERROR && err->code == GST_CORE_ERROR_MISSING_PLUGIN)
        return PlayerFailure::unsupported;
    return PlayerFailure::failed;
}
} // namespace

PlayerFailure failureOfEngineError(const GError *err, bool streamStarted) {
    if (!err)
        return streamStarted ? PlayerFailure::ended : PlayerFailure::failed;
    const PlayerFailure kind = beforeThePicture(err);
    if (!streamStarted)
        return kind;
    // A stream that was showing pictures: its sender went away or stopped sending, whatever
    // the element that noticed calls it. A format the decoder cannot handle stays what it is.
    return kind == PlayerFailure::unsupported ? kind : PlayerFailure::ended;
}

} // namespace sv::video
