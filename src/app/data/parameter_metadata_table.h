#pragma once

#include "parameter_metadata.h"

#include <cstddef>

// The generated table (parameter_metadata_table.cpp): every entry, sorted by name.
extern const ParameterMetadataEntry kParameterMetadataTable[];
extern const std::size_t kParameterMetadataTableSize;
