/*
 * Ties each field id of the compass page to the vehicle parameter behind it and to the kind of
 * value it holds. A row gives the id, the parameter name, the type and, where needed, an initial
 * value: magEnable starts at 1 and calFitness at 16. Parameter names do not follow from the ids by
 * one rule: compass2OffsetX is COMPASS_OFS2_X, with the number before the axis, while
 * compass1External and compass2External are COMPASS_EXTERNAL and COMPASS_EXTERN2. The declination
 * row takes its id from the shared constant, so code that looks the field up by that constant
 * cannot drift from the table.
 */
#include "compass_fields.h"

namespace {

using T = ParamField::Type;

// In the order the page has always read them.
constexpr ParamFieldSpec kFields[] = {
    {"compass1Enabled", {"COMPASS_USE"}, T::Switch},
    {"compass2Enabled", {"COMPASS_USE2"}, T::Switch},
    {"compass3Enabled", {"COMPASS_USE3"}, T::Switch},
    {"compass1External", {"COMPASS_EXTERNAL"}, T::Switch},
    {"compass2External", {"COMPASS_EXTERN2"}, T::Switch},
    {"compass3External", {"COMPASS_EXTERN3"}, T::Switch},
    {"primaryCompass", {"COMPASS_PRIMARY"}, T::Choice},
    {"autoDeclination", {"COMPASS_AUTODEC"}, T::Switch},
    {CompassFields::kDeclination, {"COMPASS_DEC"}, T::Real},
    {"compassLearn", {"COMPASS_LEARN"}, T::Switch},
    {"magEnable", {"MAG_ENABLE"}, T::Switch, 1},
    {"calFitness", {"COMPASS_CAL_FIT"}, T::Whole, 16},
    {"compass1OffsetX", {"COMPASS_OFS_X"}, T::Whole},
    {"compass1OffsetY", {"COMPASS_OFS_Y"}, T::Whole},
    {"compass1OffsetZ", {"COMPASS_OFS_Z"}, T::Whole},
    {"compass2OffsetX", {"COMPASS_OFS2_X"}, T::Whole},
    {"compass2OffsetY", {"COMPASS_OFS2_Y"}, T::Whole},
    {"compass2OffsetZ", {"COMPASS_OFS2_Z"}, T::Whole},
    {"compass3OffsetX", {"COMPASS_OFS3_X"}, T::Whole},
    {"compass3OffsetY", {"COMPASS_OFS3_Y"}, T::Whole},
    {"compass3OffsetZ", {"COMPASS_OFS3_Z"}, T::Whole},
    {"compass1MotX", {"COMPASS_MOT_X"}, T::Whole},
    {"compass1MotY", {"COMPASS_MOT_Y"}, T::Whole},
    {"compass1MotZ", {"COMPASS_MOT_Z"}, T::Whole},
    {"compass2MotX", {"COMPASS_MOT2_X"}, T::Whole},
    {"compass2MotY", {"COMPASS_MOT2_Y"}, T::Whole},
    {"compass2MotZ", {"COMPASS_MOT2_Z"}, T::Whole},
    {"compass3MotX", {"COMPASS_MOT3_X"}, T::Whole},
    {"compass3MotY", {"COMPASS_MOT3_Y"}, T::Whole},
    {"compass3MotZ", {"COMPASS_MOT3_Z"}, T::Whole},
    {"compass1Orientation", {"COMPASS_ORIENT"}, T::Choice},
    {"compass2Orientation", {"COMPASS_ORIENT2"}, T::Choice},
    {"compass3Orientation", {"COMPASS_ORIENT3"}, T::Choice},
    {"compass1DevId", {"COMPASS_DEV_ID"}, T::Whole},
    {"compass2DevId", {"COMPASS_DEV_ID2"}, T::Whole},
    {"compass3DevId", {"COMPASS_DEV_ID3"}, T::Whole},
    {"priority1Id", {"COMPASS_PRIO1_ID"}, T::Whole},
    {"priority2Id", {"COMPASS_PRIO2_ID"}, T::Whole},
    {"priority3Id", {"COMPASS_PRIO3_ID"}, T::Whole},
    {"disableMask", {"COMPASS_DISBLMSK"}, T::Bitmask},
    {"compass1DiaX", {"COMPASS_DIA_X"}, T::Real},
    {"compass1DiaY", {"COMPASS_DIA_Y"}, T::Real},
    {"compass1DiaZ", {"COMPASS_DIA_Z"}, T::Real},
    {"compass2DiaX", {"COMPASS_DIA2_X"}, T::Real},
    {"compass2DiaY", {"COMPASS_DIA2_Y"}, T::Real},
    {"compass2DiaZ", {"COMPASS_DIA2_Z"}, T::Real},
    {"compass3DiaX", {"COMPASS_DIA3_X"}, T::Real},
    {"compass3DiaY", {"COMPASS_DIA3_Y"}, T::Real},
    {"compass3DiaZ", {"COMPASS_DIA3_Z"}, T::Real},
};

} // namespace

namespace CompassFields {

// The span refers to an array with static storage, so callers may keep it for the life of the
// program without copying. Its length comes from the array, so adding a row needs no count updated
// here.
std::span<const ParamFieldSpec> table() { return kFields; }

} // namespace CompassFields
