#pragma once

// The map's tile servers. Stored by position (the "mapSource" setting): the order is part of the
// stored format.
enum class MapSource { tianditu = 0, google = 1, opentopomap = 2 };
