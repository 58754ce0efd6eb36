#pragma once

#include "widgets/params/param_field_set.h"

#include <span>

// The compass page's parameters. Each id is the controller property that mirrors the field
// (except "declination", which the controller splits into degrees and minutes); the initial value
// is what the property takes while the vehicle does not report the parameter.
namespace CompassFields {

std::span<const ParamFieldSpec> table();

inline constexpr const char *kDeclination = "declination";

} // namespace CompassFields
