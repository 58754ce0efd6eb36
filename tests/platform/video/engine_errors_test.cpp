// The engine's errors as the kinds of failure the window names, before and after the first picture.
#include "video/engine_errors.h"

#include <gst/gst.h>

#include <gtest/gtest.h>

namespace {

using sv::video::failureOfEngineError;
using sv::video::PlayerFailure;

TEST(EngineErrors, EachErrorHasItsReasonBeforeAndAfterTheFirstPicture) {
    const struct {
        const char *what;
        GQuark domain;
        int code;
        PlayerFailure opening, playing;
    } cases[] = {
        // rtspsrc: connection refused, no answer, a silent server (no UDP packets).
        {"refused connection", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ_WRITE, PlayerFailure::unreachable,
         PlayerFailure::ended},
        {"cannot open", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ, PlayerFailure::unreachable,
         PlayerFailure::ended},
        {"read failed", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, PlayerFailure::unreachable, PlayerFailure::ended},
        {"write failed", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_WRITE, PlayerFailure::unreachable,
         PlayerFailure::ended},
        {"server closed", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_CLOSE, PlayerFailure::unreachable,
         PlayerFailure::ended},
        // RTSP 404 on DESCRIBE; 401 without credentials.
        {"no such path", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND, PlayerFailure::notFound,
         PlayerFailure::ended},
        {"login refused", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_AUTHORIZED, PlayerFailure::refused,
         PlayerFailure::ended},
        {"other resource error", GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NO_SPACE_LEFT, PlayerFailure::failed,
         PlayerFailure::ended},
        // "Internal data stream error": the data flow stopped.
        {"data flow stopped", GST_STREAM_ERROR, GST_STREAM_ERROR_FAILED, PlayerFailure::failed, PlayerFailure::ended},
        // Formats: stay what they are, playing or not.
        {"cannot decode", GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, PlayerFailure::unsupported,
         PlayerFailure::unsupported},
        {"unknown codec", GST_STREAM_ERROR, GST_STREAM_ERROR_CODEC_NOT_FOUND, PlayerFailure::unsupported,
         PlayerFailure::unsupported},
        {"missing plug-in", GST_CORE_ERROR, GST_CORE_ERROR_MISSING_PLUGIN, PlayerFailure::unsupported,
         PlayerFailure::unsupported},
        {"other core error", GST_CORE_ERROR, GST_CORE_ERROR_STATE_CHANGE, PlayerFailure::failed, PlayerFailure::ended},
        {"foreign domain", g_quark_from_static_string("elsewhere"), 1, PlayerFailure::failed, PlayerFailure::ended},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        GError error{k.domain, k.code, nullptr};
        EXPECT_EQ(failureOfEngineError(&error, false), k.opening);
        EXPECT_EQ(failureOfEngineError(&error, true), k.playing);
    }
    // No error at all (a bare end of stream): the end once playing.
    EXPECT_EQ(failureOfEngineError(nullptr, false), PlayerFailure::failed);
    EXPECT_EQ(failureOfEngineError(nullptr, true), PlayerFailure::ended);
}

} // namespace
