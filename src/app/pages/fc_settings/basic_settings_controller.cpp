/*
 * Backs the tab of basic flight settings with a table of parameter names, each name doubling as
 * its field's id. Typed text passes through submitText, which parses it, checks it with accepts
 * and hands the number to the field; orientation takes its own path, by dropdown row. The
 * orientation table links both directions: orientationIndex turns the vehicle's code into a row
 * and chooseOrientation turns a row back into a code. The copy hook only decides when the tab
 * counts as loaded.
 */
#include "basic_settings_controller.h"

#include "utils/number_format_util.h"

#include <array>
#include <cmath>

namespace {

// In the order a load requests them.
const ParamFieldSpec kTable[] = {
    {"RTL_ALTITUDE", {"RTL_ALTITUDE"}, ParamField::Real},
    {"WP_LOITER_RAD", {"WP_LOITER_RAD"}, ParamField::Real},
    {"NAVL1_PERIOD", {"NAVL1_PERIOD"}, ParamField::Real},
    {"ROLL_LIMIT_DEG", {"ROLL_LIMIT_DEG"}, ParamField::Real},
    {"PTCH_LIM_MAX_DEG", {"PTCH_LIM_MAX_DEG"}, ParamField::Real},
    {"PTCH_LIM_MIN_DEG", {"PTCH_LIM_MIN_DEG"}, ParamField::Real},
    {"FBWB_CLIMB_RATE", {"FBWB_CLIMB_RATE"}, ParamField::Real},
    {"THR_MIN", {"THR_MIN"}, ParamField::Real},
    {"THR_MAX", {"THR_MAX"}, ParamField::Real, 75},
    {"AHRS_ORIENTATION", {"AHRS_ORIENTATION"}, ParamField::Choice},
};

// Entries any number may go into: the minimum pitch is negative, the minimum throttle negative
// for reverse thrust (its documented range, -100..100, is the field's own check).
bool anySign(const QString &id) { return id == u"PTCH_LIM_MIN_DEG" || id == u"THR_MIN"; }

struct Orientation {
    int code;
    const char *label;
};
// Row and code agree only up to 40. There is no code 41, so row 41 holds code 42, and row 43 holds
// code 100. Rows must therefore be converted through this table and not used as codes.
constexpr std::array<Orientation, 46> kOrientations{{
    {0, "None"},
    {1, "Yaw45"},
    {2, "Yaw90"},
    {3, "Yaw135"},
    {4, "Yaw180"},
    {5, "Yaw225"},
    {6, "Yaw270"},
    {7, "Yaw315"},
    {8, "Roll180"},
    {9, "Yaw45Roll180"},
    {10, "Yaw90Roll180"},
    {11, "Yaw135Roll180"},
    {12, "Pitch180"},
    {13, "Yaw225Roll180"},
    {14, "Yaw270Roll180"},
    {15, "Yaw315Roll180"},
    {16, "Roll90"},
    {17, "Yaw45Roll90"},
    {18, "Yaw90Roll90"},
    {19, "Yaw135Roll90"},
    {20, "Roll270"},
    {21, "Yaw45Roll270"},
    {22, "Yaw90Roll270"},
    {23, "Yaw135Roll270"},
    {24, "Pitch90"},
    {25, "Pitch270"},
    {26, "Yaw90Pitch180"},
    {27, "Yaw270Pitch180"},
    {28, "Pitch90Roll90"},
    {29, "Pitch90Roll180"},
    {30, "Pitch90Roll270"},
    {31, "Pitch180Roll90"},
    {32, "Pitch180Roll270"},
    {33, "Pitch270Roll90"},
    {34, "Pitch270Roll180"},
    {35, "Pitch270Roll270"},
    {36, "Yaw90Pitch180Roll90"},
    {37, "Yaw270Roll90"},
    {38, "Yaw293Pitch68Roll180"},
    {39, "Pitch315"},
    {40, "Pitch315Roll90"},
    {42, "Roll45"},
    {43, "Roll315"},
    {100, "Custom 4.1 and older"},
    {101, "Custom 1"},
    {102, "Custom 2"},
}};

} // namespace

BasicSettingsController::BasicSettingsController(ParamFieldEnv env, QObject *parent)
    : FcTabController(std::move(env), kTable,
                      {Fill::CopyOrRequest, WritePath::Adapter, QStringLiteral("加载基本设置错误: ")}, parent) {}

QVariantList BasicSettingsController::orientations() {
    QVariantList list;
    for (const Orientation &o : kOrientations)
        list.append(QVariant::fromValue(ParamOption{o.code, QString::fromLatin1(o.label)}));
    return list;
}

// An unknown id, NaN or infinity is refused before the sign rule. Zero is refused too for the
// positive-only names: THR_MAX at 0 fails while THR_MIN at 0 or -20 passes.
bool BasicSettingsController::accepts(const QString &id, double value) const {
    if (!fields()->field(id) || !std::isfinite(value))
        return false;
    return anySign(id) || value > 0;
}

// Takes Real fields only, so text for AHRS_ORIENTATION is turned down here even when it is a
// number. True means the value was handed to the field; it does not wait for the vehicle to
// confirm it.
bool BasicSettingsController::submitText(const QString &id, const QString &text) {
    ParamField *field = fields()->field(id);
    if (!field || field->type() != ParamField::Real)
        return false;
    const std::optional<double> value = ParamField::parse(text, ParamField::Real);
    if (!value || !accepts(id, *value))
        return false;
    field->submit(*value);
    return true;
}

int BasicSettingsController::orientationIndex(double value) const {
    // NaN and infinity have no integer form, so they must be caught before the conversion below.
    if (!std::isfinite(value))
        return -1;
    const qint64 code = NumberFormatUtil::truncToInt(value);
    for (std::size_t i = 0; i < kOrientations.size(); ++i)
        if (kOrientations[i].code == code)
            return int(i);
    return -1;
}

void BasicSettingsController::chooseOrientation(int index) {
    if (index < 0 || index >= int(kOrientations.size()))
        return;
    // The field pointer is used unchecked because this name is a fixed entry of kTable; renaming
    // it there would break this line.
    fields()->field(QStringLiteral("AHRS_ORIENTATION"))->submit(kOrientations[std::size_t(index)].code);
}

void BasicSettingsController::copy() {
    // The first copy runs at start: it counts only when the record already holds one of the names.
    if (m_firstCopy) {
        // Cleared before the early return, so the exemption holds for one call: if the first copy
        // finds no name present, the second one marks the tab loaded without looking.
        m_firstCopy = false;
        bool any = false;
        for (const ParamField *f : fields()->fields())
            any = any || f->present();
        if (!any)
            return;
    }
    if (!m_loaded) {
        m_loaded = true;
        emit loadedChanged();
    }
}

QString BasicSettingsController::writeErrorText(const QString &name) const {
    static const QHash<QString, QString> texts{
        {QStringLiteral("AHRS_ORIENTATION"), QStringLiteral("设置飞控安装方向错误: ")},
        {QStringLiteral("RTL_ALTITUDE"), QStringLiteral("设置返航高度错误: ")},
        {QStringLiteral("WP_LOITER_RAD"), QStringLiteral("设置留待模式盘旋半径错误: ")},
        {QStringLiteral("NAVL1_PERIOD"), QStringLiteral("设置盘旋时间错误: ")},
        {QStringLiteral("ROLL_LIMIT_DEG"), QStringLiteral("设置横滚最大角度错误: ")},
        {QStringLiteral("PTCH_LIM_MAX_DEG"), QStringLiteral("设置俯仰最大角度错误: ")},
        {QStringLiteral("PTCH_LIM_MIN_DEG"), QStringLiteral("设置俯仰负值最小角度错误: ")},
        {QStringLiteral("FBWB_CLIMB_RATE"), QStringLiteral("设置爬升率错误: ")},
        {QStringLiteral("THR_MIN"), QStringLiteral("设置最小油门错误: ")},
        {QStringLiteral("THR_MAX"), QStringLiteral("设置最大油门错误: ")},
    };
    // A name outside the table yields an empty string, so a parameter added to kTable needs its
    // text here as well.
    return texts.value(name);
}
