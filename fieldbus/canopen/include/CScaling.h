// The conversion between the drive's internal integer units and the units of
// the CiA 402 objects of an axis. A scale points to a factor owned by its
// scaling and to the drive's unit-mode flag: with the flag clear values are
// multiplied or divided by the factor; with it set they go through the bound
// keyword's (or the axis') own unit conversion and the factor is not used.
//
// The scalings hold the factors: a position-mode scaling derives the
// position, velocity and acceleration factors from the CiA 402 feed constant,
// gear ratio, velocity and acceleration factors (and owns their keywords and
// objects); the torque scale holds the torque factors; the axis scaling
// bundles one primary and five additional position-mode scalings and the
// torque scale of an axis.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "CId.h"
#include "EStatus.h"

class CCommand;
class CCommandList;
class CConvertCommandData;
class CSystemInfo;

namespace CanOpen {

// Round to nearest, halves away from zero; NaN gives 0 and values beyond
// the target type stop at its extremes.
std::int64_t RoundToInt64(double value);
std::int32_t RoundToInt32(double value);

class CScale
{
public:
    // `factor` and `unit_mode` are owned by the scaling and the profile and
    // must outlive the scale; `converter` is the axis' shared converter slot
    // of the scale's quantity (may be null when the flag is never set).
    CScale(const double* factor, const bool* unit_mode, std::string name,
           const std::shared_ptr<CConvertCommandData>* converter = nullptr);
    virtual ~CScale();

    // Internal value of `command` to fieldbus units, rounded.
    std::int64_t ToFieldbus(std::int64_t value, CCommand& command) const;
    double ToFieldbusFloat(double value, CCommand& command) const;
    // Fieldbus value (any 32-bit value, signed or unsigned) to internal units.
    std::int64_t FromFieldbus(std::int64_t value, CCommand& command) const;
    double FromFieldbusFloat(double value, CCommand& command) const;
    // The same through the axis' converter instead of a keyword.
    std::int64_t ToFieldbusAxis(std::int64_t value) const;
    std::int64_t FromFieldbusAxis(std::int64_t value) const;

    // True while values go through the keyword's or axis' own conversion.
    bool UsesUnitConversion() const { return m_unit_mode != nullptr && *m_unit_mode; }
    double GetFactor() const { return m_factor != nullptr ? *m_factor : 1.0; }
    const std::string& GetName() const { return m_name; }

private:
    CConvertCommandData* Converter() const;

    const double* m_factor;
    const bool* m_unit_mode;
    std::string m_name;
    const std::shared_ptr<CConvertCommandData>* m_converter;
};

class CObjectDictionary;

// The position, velocity and acceleration factors of one CiA 402 parameter
// set of an axis: the primary set (number 0) or additional set 1 to 5.
class CPositionModeScaling
{
public:
    static constexpr const char* DEBUG_CLASS = "CPositionModeScaling";
    // Keyword ids of the primary set.
    static constexpr std::uint16_t ID_PSCALE = 468;
    static constexpr std::uint16_t ID_FC_PRIMARY_FEED = 489;
    static constexpr std::uint16_t ID_FC_PRIMARY_SHAFTREV = 490;
    static constexpr std::uint16_t ID_GEAR_PRIMARY_MOTORREV = 491;
    static constexpr std::uint16_t ID_GEAR_PRIMARY_SHAFTREV = 492;
    static constexpr std::uint16_t ID_VEL_SCALE_NUM = 493;
    static constexpr std::uint16_t ID_VEL_SCALE_DENOM = 494;
    static constexpr std::uint16_t ID_ACC_SCALE_NUM = 495;
    static constexpr std::uint16_t ID_ACC_SCALE_DENOM = 496;
    // Keyword ids of the additional sets (one keyword per set and axis).
    static constexpr std::uint16_t ID_GEAR_MOTORREV = 485;
    static constexpr std::uint16_t ID_GEAR_SHAFTREV = 486;
    static constexpr std::uint16_t ID_FC_FEED = 487;
    static constexpr std::uint16_t ID_FC_SHAFTREV = 488;
    static constexpr std::uint16_t ID_FB_DIR = 497;
    static constexpr std::uint8_t ADDITIONAL_SETS = 5;
    static constexpr std::uint8_t DIRECTION_NORMAL = 1;
    static constexpr std::uint8_t DIRECTION_INVERTED = 255;
    // Internal position counts per motor revolution.
    static constexpr double COUNTS_PER_REVOLUTION = 4294967296.0;

    // `unit_mode` is the drive's tool-units flag; it must outlive the scaling.
    CPositionModeScaling(CId axis, const bool* unit_mode, std::uint8_t set_number);
    CPositionModeScaling(const CPositionModeScaling&) = delete;
    CPositionModeScaling& operator=(const CPositionModeScaling&) = delete;

    // Recomputes the four factors; nothing while the unit-mode flag is set.
    void UpdateScaleFactors();

    // Each stores the value and recomputes the factors when it changed.
    void SetFeed(std::uint32_t value);
    void SetFeedShaftRevolutions(std::uint32_t value);
    void SetGearMotorRevolutions(std::uint32_t value);
    void SetGearShaftRevolutions(std::uint32_t value);
    EStatus SetVelocityNumerator(std::uint32_t value);
    EStatus SetVelocityDivisor(std::uint32_t value);
    EStatus SetAccelerationNumerator(std::uint32_t value);
    EStatus SetAccelerationDivisor(std::uint32_t value);
    // 1 while inverted, else 0.
    std::uint8_t GetEncoderDirection() const { return m_encoder_direction == DIRECTION_INVERTED ? 1 : 0; }
    // 0 or 1 (status 3 for any other value).
    EStatus SetEncoderDirection(std::uint8_t value);

    CId GetAxisId() const;
    std::uint8_t GetSetNumber() const { return m_set_number; }
    // The instance of this set's keywords: the axis for the primary set;
    // for additional set n (n - 1) x CConvert::AXIS_COUNT + axis, so that the
    // five sets of both axes share each id without sharing an instance.
    std::uint16_t GetKeywordInstance() const;

    // Runs on main during start.
    void RegisterCommands(CCommandList& list);
    // The objects of the set (the primary's four records, or sub-index n of
    // the five additional records, whose headers must exist).
    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list);

    const CScale& GetPositionScale() const { return m_position_scale; }
    const CScale& GetVelocityScale() const { return m_velocity_scale; }
    const CScale& GetAccelerationScale() const { return m_acceleration_scale; }
    const CScale& GetAcceleration16kHzScale() const { return m_acceleration_16khz_scale; }
    double GetPositionFactor() const { return m_scale_factor_position; }
    double GetSpeedFactor() const { return m_scale_factor_speed; }
    double GetAccelerationFactor() const { return m_scale_factor_acceleration; }
    double GetAcceleration16kHzFactor() const { return m_scale_factor_acceleration_16kHz; }
    std::uint8_t GetPositionScaleValue() const { return m_position_scale_value; }

private:
    void SetParameter(std::uint32_t& parameter, std::uint32_t value);

    CScale m_position_scale;
    CScale m_velocity_scale;
    CScale m_acceleration_scale;
    CScale m_acceleration_16khz_scale;
    std::uint8_t m_position_scale_value = 20;
    double m_scale_factor_position = 1.0;
    double m_scale_factor_speed = 1.0;
    double m_scale_factor_acceleration = 1.0;
    double m_scale_factor_acceleration_16kHz = 1.0;
    std::uint32_t m_feed = 65536;
    std::uint32_t m_feed_shaft_revolutions = 1;
    std::uint32_t m_gear_motor_revolutions = 1;
    std::uint32_t m_gear_shaft_revolutions = 1;
    std::uint32_t m_velocity_numerator = 1;
    std::uint32_t m_velocity_divisor = 1;
    std::uint32_t m_acceleration_numerator = 1;
    std::uint32_t m_acceleration_divisor = 1;
    const bool* m_unit_mode;
    std::uint16_t m_axis_id;
    std::uint8_t m_set_number;
    std::uint8_t m_encoder_direction = DIRECTION_NORMAL;
};

// The torque factors of an axis, from its peak and continuous current
// (thousandths of an ampere) in the power board's current-loop records.
class CTorqueScale
{
public:
    CTorqueScale(const CSystemInfo& system_info, CId axis);
    virtual ~CTorqueScale();
    CTorqueScale(const CTorqueScale&) = delete;
    CTorqueScale& operator=(const CTorqueScale&) = delete;

    double GetCurrentFactor() const { return m_current_factor; }
    double GetTorqueFactor() const { return m_torque_factor; }
    double GetThirdFactor() const { return m_third_factor; }
    double GetFourthFactor() const { return m_fourth_factor; }
    // Views of the current and the torque factor.
    const CScale& GetCurrentScale() const { return m_current_scale; }
    const CScale& GetTorqueScale() const { return m_torque_scale; }
    CId GetAxisId() const { return CId(m_axis_id); }

private:
    double m_current_factor = 0.0;
    double m_torque_factor = 0.0;
    CScale m_current_scale;
    CScale m_torque_scale;
    double m_third_factor = 0.0;
    double m_fourth_factor = 0.0;
    std::uint16_t m_axis_id;
};

// The scalings of one axis: the primary position-mode scaling, the torque
// scale and the five additional position-mode scalings.
class CAxisScaling
{
public:
    static constexpr const char* ASSERT_PATH = "fieldbus/canopen/src/CScaling";
    static constexpr std::int32_t LINE_BAD_SET = 512;

    CAxisScaling(CId axis, const bool* unit_mode, const CSystemInfo& system_info);
    virtual ~CAxisScaling();
    CAxisScaling(const CAxisScaling&) = delete;
    CAxisScaling& operator=(const CAxisScaling&) = delete;

    // The keywords of the six position-mode scalings in their fixed order.
    void RegisterCommands(CCommandList& list);
    // The primary objects, the five additional headers, then the objects of
    // additional sets 1 to 5.
    void CreateObjects(CObjectDictionary& dictionary, CCommandList& list);
    // Recomputes the six position-mode scalings in their fixed order.
    void UpdateScaleFactors();

    CPositionModeScaling& GetPrimaryScaling() { return m_primary; }
    // Set n for n = 1 to 5; any other n is an assertion.
    CPositionModeScaling& GetAdditionalScaling(std::uint8_t n);
    CTorqueScale& GetTorqueScale() { return m_torque; }
    CId GetAxisId() const { return CId(m_axis_id); }
    void SetCommandHandler(CCommandList& handler) { m_command_handler = &handler; }
    CCommandList* GetCommandHandler() const { return m_command_handler; }

private:
    CPositionModeScaling m_primary;
    CTorqueScale m_torque;
    std::array<std::unique_ptr<CPositionModeScaling>, CPositionModeScaling::ADDITIONAL_SETS> m_additional;
    const bool* m_unit_mode;
    std::uint16_t m_axis_id;
    CCommandList* m_command_handler = nullptr;
};

}  // namespace CanOpen
