#include "CUnits.h"

#include <cstring>
#include <span>
#include <string>

#include "CConvertAcceleration.h"
#include "CConvertPosition.h"
#include "CConvertVelocity.h"
#include "CmdStatus.h"
#include "ConvertRounding.h"

namespace {

constexpr const char* DEFAULT_USER_UNIT_NAME = "PIN/POUT";
constexpr std::uint8_t USER_MODE = 3;
constexpr std::uint8_t UNITS_COUNTS_MODE = 0;

// Texts per mode; nullptr where the mode has no text. USER_MODE entries are
// built from the user unit name.
constexpr const char* LINEAR_POSITION_TEXTS[] = {" [Counts]", " [mm]", " [um]", nullptr, " [Counts16Bit]"};
constexpr const char* ROTARY_POSITION_TEXTS[] = {" [Counts]", " [rad]", " [deg]", nullptr, " [Counts16Bit]"};
constexpr const char* LINEAR_POSITION_UNITS[] = {"Counts", "mm", "um", nullptr, "Counts16Bit"};
constexpr const char* ROTARY_POSITION_UNITS[] = {"Counts", "rad", "deg", nullptr, "Counts16Bit"};

constexpr const char* LINEAR_VELOCITY_TEXTS[] = {" [Counts/s]", " [mm/s]", " [um/s]", nullptr};
constexpr const char* ROTARY_VELOCITY_TEXTS[] = {" [rpm]", " [rps]", " [deg/s]", nullptr, " [rad/s]"};
constexpr const char* LINEAR_VELOCITY_UNITS[] = {"(Counts/s)", "(mm/s)", "(um/s)", nullptr};
constexpr const char* ROTARY_VELOCITY_UNITS[] = {"rpm", "rps", "(deg/s)", nullptr, "(rad/s)"};

constexpr const char* LINEAR_ACCELERATION_TEXTS[] = {" [Counts/s^2]", " [mm/s^2]", " [um/s^2]", nullptr};
constexpr const char* ROTARY_ACCELERATION_TEXTS[] = {" [rpm/s]", " [rps/s]", " [deg/s^2]", nullptr, " [rad/s^2]"};

// The motor texts: back-EMF constant, torque constant, inertia, speed.
constexpr const char* ROTARY_MOTOR_TEXTS[] = {" [Vrms/k-rpm]", " [Nm/Arms]", " [kg*cm^2]", " [rpm]"};
constexpr const char* LINEAR_MOTOR_TEXTS[] = {" [Vpeak/(m/s)]", " [N/Arms]", " [kg]", " [mm/s]"};

const char* Lookup(std::span<const char* const> table, std::uint8_t mode)
{
    return mode < table.size() ? table[mode] : nullptr;
}

}  // namespace

// The user mode's texts are the user unit name between the two parts; a
// quantity without per-volt labels has no unit texts.
struct CUnits::SQuantityTexts
{
    std::span<const char* const> linear_texts;
    std::span<const char* const> rotary_texts;
    std::span<const char* const> linear_units;
    std::span<const char* const> rotary_units;
    const char* user_text[2];
    const char* user_unit[2];
    ELabel current;
    ELabel per_volt;  // LABEL_COUNT: none
    ELabel volt_per;
};

namespace {

const CUnits::SQuantityTexts ACCELERATION{LINEAR_ACCELERATION_TEXTS,
                                         ROTARY_ACCELERATION_TEXTS,
                                         {},
                                         {},
                                         {" [(", ")/s^2]"},
                                         {"", ""},
                                         CUnits::LABEL_ACCELERATION,
                                         CUnits::LABEL_COUNT,
                                         CUnits::LABEL_COUNT};
const CUnits::SQuantityTexts VELOCITY{LINEAR_VELOCITY_TEXTS,
                                     ROTARY_VELOCITY_TEXTS,
                                     LINEAR_VELOCITY_UNITS,
                                     ROTARY_VELOCITY_UNITS,
                                     {" [(", ")/s]"},
                                     {"((", ")/s)"},
                                     CUnits::LABEL_VELOCITY,
                                     CUnits::LABEL_VELOCITY_PER_VOLT,
                                     CUnits::LABEL_VOLT_PER_VELOCITY};
const CUnits::SQuantityTexts POSITION{LINEAR_POSITION_TEXTS,
                                     ROTARY_POSITION_TEXTS,
                                     LINEAR_POSITION_UNITS,
                                     ROTARY_POSITION_UNITS,
                                     {" [", "]"},
                                     {"(", ")"},
                                     CUnits::LABEL_POSITION,
                                     CUnits::LABEL_POSITION_PER_VOLT,
                                     CUnits::LABEL_VOLT_PER_POSITION};

}  // namespace

CUnits::CUnits()
{
    std::strcpy(m_user_unit_name, DEFAULT_USER_UNIT_NAME);
    UpdateMotorLabels();
    UpdateLinearAccelerationLabels();
    UpdateLinearVelocityLabels();
    UpdateLinearPositionLabels();
    UpdateRotaryAccelerationLabels();
    UpdateRotaryVelocityLabels();
    UpdateRotaryPositionLabels();
}

void CUnits::SetFeedbackDefaults()
{
    m_linear_position_mode = UNITS_COUNTS_MODE;
    m_rotary_position_mode = UNITS_COUNTS_MODE;
    UpdateLinearPositionLabels();
    UpdateRotaryPositionLabels();
}

const char* CUnits::GetLabel(ELabel label) const
{
    return label < LABEL_COUNT ? m_labels[label] : "";
}

void CUnits::UpdateMotorLabels()
{
    const char* const* texts = m_axis_kind == AXIS_KIND_LINEAR ? LINEAR_MOTOR_TEXTS : ROTARY_MOTOR_TEXTS;
    SetLabel(LABEL_VRMS_PER_KRPM, texts[0]);
    SetLabel(LABEL_NM_PER_ARMS, texts[1]);
    SetLabel(LABEL_KG_CM2, texts[2]);
    SetLabel(LABEL_RPM, texts[3]);
}

void CUnits::SetLabel(ELabel label, const char* text)
{
    // Every text is cut to what the label holds.
    std::strncpy(m_labels[label], text, LABEL_SIZE - 1);
    m_labels[label][LABEL_SIZE - 1] = '\0';
}

EStatus CUnits::SetUserUnitName(const char* name)
{
    if (name == nullptr) {
        return CmdStatus::UnknownFault;
    }
    if (std::strlen(name) > USER_UNIT_NAME_MAX) {
        return CmdStatus::TooManyCharacters;
    }
    std::strcpy(m_user_unit_name, name);
    UpdateLinearAccelerationLabels();
    UpdateLinearVelocityLabels();
    UpdateLinearPositionLabels();
    UpdateRotaryAccelerationLabels();
    UpdateRotaryVelocityLabels();
    UpdateRotaryPositionLabels();
    return STATUS_SUCCESS;
}

void CUnits::UpdateQuantityLabels(const SQuantityTexts& quantity, std::uint8_t kind, std::uint8_t mode,
                                  ELabel kind_label)
{
    const bool linear = kind == AXIS_KIND_LINEAR;
    const bool with_units = quantity.per_volt != LABEL_COUNT;
    std::string text;
    std::string unit;
    if (mode == USER_MODE) {
        text = std::string(quantity.user_text[0]) + m_user_unit_name + quantity.user_text[1];
        if (with_units) {
            unit = std::string(quantity.user_unit[0]) + m_user_unit_name + quantity.user_unit[1];
        }
    } else {
        const char* fixed = Lookup(linear ? quantity.linear_texts : quantity.rotary_texts, mode);
        const char* fixed_unit = with_units ? Lookup(linear ? quantity.linear_units : quantity.rotary_units, mode) : "";
        if (fixed != nullptr && fixed_unit != nullptr) {
            text = fixed;
            unit = fixed_unit;
        }
    }
    SetLabel(kind_label, text.c_str());
    if (m_axis_kind == kind) {
        SetLabel(quantity.current, text.c_str());
        if (with_units) {
            SetLabel(quantity.per_volt, unit.empty() ? "" : (" [" + unit + "/V]").c_str());
            SetLabel(quantity.volt_per, unit.empty() ? "" : (" [V/" + unit + "]").c_str());
        }
    }
}

void CUnits::UpdateLinearAccelerationLabels()
{
    UpdateQuantityLabels(ACCELERATION, AXIS_KIND_LINEAR, m_linear_acceleration_mode, LABEL_LINEAR_ACCELERATION);
}

void CUnits::UpdateRotaryAccelerationLabels()
{
    UpdateQuantityLabels(ACCELERATION, AXIS_KIND_ROTARY, m_rotary_acceleration_mode, LABEL_ROTARY_ACCELERATION);
}

void CUnits::UpdateLinearVelocityLabels()
{
    UpdateQuantityLabels(VELOCITY, AXIS_KIND_LINEAR, m_linear_velocity_mode, LABEL_LINEAR_VELOCITY);
}

void CUnits::UpdateRotaryVelocityLabels()
{
    UpdateQuantityLabels(VELOCITY, AXIS_KIND_ROTARY, m_rotary_velocity_mode, LABEL_ROTARY_VELOCITY);
}

void CUnits::UpdateLinearPositionLabels()
{
    UpdateQuantityLabels(POSITION, AXIS_KIND_LINEAR, m_linear_position_mode, LABEL_LINEAR_POSITION);
}

void CUnits::UpdateRotaryPositionLabels()
{
    UpdateQuantityLabels(POSITION, AXIS_KIND_ROTARY, m_rotary_position_mode, LABEL_ROTARY_POSITION);
}

EStatus CUnits::GetPositionLimits(std::int64_t& minimum, std::int64_t& maximum) const
{
    if (m_axis_kind != AXIS_KIND_LINEAR && m_axis_kind != AXIS_KIND_ROTARY) {
        return CmdStatus::OutOfDataRange;
    }
    const bool linear = m_axis_kind == AXIS_KIND_LINEAR;
    const std::uint8_t mode = linear ? m_linear_position_mode : m_rotary_position_mode;
    const double p = GetPitchMillimetres();
    std::int64_t max = 0;
    switch (mode) {
    case 0:
        max = 9007199254740992000LL;  // 125 * 2^56: 2^21 revolutions in thousandths of counts
        break;
    case 1:
        max = linear ? ConvertRounding::RoundToInt64(p * 2097152000.0) : 13176794633LL;
        break;
    case 2:
        max = linear ? ConvertRounding::RoundToInt64(p * 2097152000.0 * 1000.0) : 754974720000LL;
        break;
    case USER_MODE:
        PositionLimitsFromRatio(GetUserRatio(), minimum, maximum);
        return STATUS_SUCCESS;
    case 4:
        max = 137438953472000LL;  // 32000 * 2^32
        break;
    default:
        return CmdStatus::OutOfDataRange;
    }
    minimum = -max;
    maximum = max;
    return STATUS_SUCCESS;
}

EStatus CUnits::GetVelocityLimits(std::int64_t& minimum, std::int64_t& maximum) const
{
    if (m_axis_kind != AXIS_KIND_LINEAR && m_axis_kind != AXIS_KIND_ROTARY) {
        return CmdStatus::OutOfDataRange;
    }
    const bool linear = m_axis_kind == AXIS_KIND_LINEAR;
    const std::uint8_t mode = linear ? m_linear_velocity_mode : m_rotary_velocity_mode;
    if (mode == USER_MODE) {
        VelocityLimitsFromRatio(GetUserRatio(), minimum, maximum);
        return STATUS_SUCCESS;
    }
    const double p = GetPitchMillimetres();
    std::int64_t max = 0;
    if (linear) {
        switch (mode) {
        case 0:
            max = 500000LL * 4294967296LL;
            break;
        case 1:
            max = ConvertRounding::RoundSingleToInt64(p * 500000.0);
            break;
        case 2:
            max = ConvertRounding::RoundSingleToInt64(p * 500000.0 * 1000.0);
            break;
        default:
            return CmdStatus::OutOfDataRange;
        }
    } else {
        switch (mode) {
        case 0:
            max = 30000000;
            break;
        case 1:
            max = 500000;
            break;
        case 2:
            max = 180000000;
            break;
        case 4:
            max = 3141593;
            break;
        default:
            return CmdStatus::OutOfDataRange;
        }
    }
    minimum = -max;
    maximum = max;
    return STATUS_SUCCESS;
}

EStatus CUnits::GetAccelerationLimits(std::int64_t& minimum, std::int64_t& maximum) const
{
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    const bool linear = m_axis_kind == AXIS_KIND_LINEAR;
    if ((linear || m_axis_kind == AXIS_KIND_ROTARY) &&
        (linear ? m_linear_acceleration_mode : m_rotary_acceleration_mode) == USER_MODE) {
        AccelerationLimitsFromRatio(GetUserRatio(), low, high);
        minimum = static_cast<std::int64_t>(low);
        maximum = static_cast<std::int64_t>(high);
        return STATUS_SUCCESS;
    }
    EStatus status = AccelerationToUser(1U, &low, *this);
    if (status == STATUS_SUCCESS) {
        status = AccelerationToUser(1U << 30, &high, *this);
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    minimum = static_cast<std::int64_t>(low);
    maximum = static_cast<std::int64_t>(high);
    return STATUS_SUCCESS;
}

EStatus CUnits::GetAccelerationLimitsDouble(double& minimum, double& maximum) const
{
    constexpr double TOP = 4000000.0;
    const double p = GetPitchMillimetres();
    const double r = GetUserRatio();
    double low = 0.0;
    double high = 0.0;
    if (m_axis_kind == AXIS_KIND_ROTARY) {
        switch (m_rotary_acceleration_mode) {
        case 0:
            low = 0.22351741790771484;
            high = 240000000.0;
            break;
        case 1:
            low = ACCELERATION_UNIT;
            high = TOP;
            break;
        case 2:
            low = 1.341104507446289;
            high = 1440000000.0;
            break;
        case USER_MODE:
            low = r * ACCELERATION_UNIT;
            high = r * TOP;
            break;
        case 4:
            low = 0.023406689268274553;
            high = 25132741.228718344;
            break;
        default:
            return CmdStatus::OutOfDataRange;
        }
    } else if (m_axis_kind == AXIS_KIND_LINEAR) {
        switch (m_linear_acceleration_mode) {
        case 0:
            low = 16000000.0;
            high = 17179869184000000.0;
            break;
        case 1:
            low = p * ACCELERATION_UNIT;
            high = p * TOP;
            break;
        case 2:
            low = p * 3.725290298461914;
            high = p * 4000000000.0;
            break;
        case USER_MODE:
            low = r * ACCELERATION_UNIT;
            high = r * TOP;
            break;
        default:
            return CmdStatus::OutOfDataRange;
        }
    } else {
        return CmdStatus::OutOfDataRange;
    }
    minimum = low;
    maximum = high;
    return STATUS_SUCCESS;
}

