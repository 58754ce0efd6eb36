#pragma once

#include "video/network_video_player.h"

typedef struct _GError GError;

namespace sv::video {

// What an error of the media engine means for the user. Before the first picture: rtspsrc
// reports a server that does not answer or refuses the connection as a resource it could not
// open or read, a path the server does not have as "not found", a refused login as "not
// authorized"; decoders report formats they cannot handle as stream errors. Once pictures have
// arrived, the stream failing to deliver (a read error, a time-out, the data flow stopping, the
// end of the stream) means the stream ended.
PlayerFailure failureOfEngineError(const GError *error, bool streamStarted);

} // namespace sv::video
