// The unit system of one axis (or position feedback): linear or rotary, the
// unit mode of each quantity, the user-defined unit and the linear pitch. It
// keeps the units texts that keywords print after their values (rewritten in
// place when a mode changes) and gives the limits in the current units.
#pragma once

#include <cstdint>

#include "EStatus.h"

class CUnits
{
public:
    static constexpr std::uint8_t AXIS_KIND_ROTARY = 0;
    static constexpr std::uint8_t AXIS_KIND_LINEAR = 1;

    // Highest accepted mode of each quantity (the axis' UNIT keywords refuse
    // larger ones).
    static constexpr std::uint8_t MAX_POSITION_MODE = 4;
    static constexpr std::uint8_t MAX_ROTARY_MODE = 4;
    static constexpr std::uint8_t MAX_LINEAR_VELOCITY_MODE = 3;
    static constexpr std::uint8_t MAX_LINEAR_ACCELERATION_MODE = 3;

    static constexpr std::uint32_t USER_UNIT_NAME_MAX = 16;
    static constexpr std::uint32_t LABEL_SIZE = 28;  // 27 characters and the zero

    // The units texts, in member order.
    enum ELabel : std::uint8_t
    {
        LABEL_LINEAR_ACCELERATION,
        LABEL_ROTARY_ACCELERATION,
        LABEL_ACCELERATION,
        LABEL_LINEAR_VELOCITY,
        LABEL_ROTARY_VELOCITY,
        LABEL_VELOCITY,
        LABEL_VELOCITY_PER_VOLT,
        LABEL_VOLT_PER_VELOCITY,
        LABEL_LINEAR_POSITION,
        LABEL_ROTARY_POSITION,
        LABEL_POSITION,
        LABEL_POSITION_PER_VOLT,
        LABEL_VOLT_PER_POSITION,
        // The motor's back-EMF constant, torque constant, inertia and speed:
        // rotary texts until UpdateMotorLabels finds a linear axis.
        LABEL_VRMS_PER_KRPM,
        LABEL_NM_PER_ARMS,
        LABEL_KG_CM2,
        LABEL_RPM,
        LABEL_COUNT
    };

    // The texts of one quantity (acceleration, velocity, position) by mode.
    struct SQuantityTexts;

    CUnits();
    virtual ~CUnits() = default;
    CUnits(const CUnits&) = delete;
    CUnits& operator=(const CUnits&) = delete;

    // The settings of a position feedback channel's units: positions in
    // counts on both kinds, as the channel's own position keywords show them
    // (capture, compare and the encoder output of a source on the channel
    // then show and convert the same counts). Rewrites the position labels.
    void SetFeedbackDefaults();

    // Label updates; each rewrites the texts of its kind, and the current
    // texts when the axis kind is that kind.
    void UpdateLinearAccelerationLabels();
    void UpdateRotaryAccelerationLabels();
    void UpdateLinearVelocityLabels();
    void UpdateRotaryVelocityLabels();
    void UpdateLinearPositionLabels();
    void UpdateRotaryPositionLabels();
    // The four motor texts of the axis kind in force (" [Vpeak/(m/s)]",
    // " [N/Arms]", " [kg]", " [mm/s]" for a linear axis).
    void UpdateMotorLabels();

    // Limits in the current units: thousandths of the user unit (integer
    // forms) or plain user units (double form). 9 for a mode outside the
    // tables; the results are then left untouched.
    EStatus GetPositionLimits(std::int64_t& minimum, std::int64_t& maximum) const;
    EStatus GetVelocityLimits(std::int64_t& minimum, std::int64_t& maximum) const;
    EStatus GetAccelerationLimits(std::int64_t& minimum, std::int64_t& maximum) const;
    EStatus GetAccelerationLimitsDouble(double& minimum, double& maximum) const;

    // The text stays at the same address for the life of the object; a
    // keyword may point its units text at it.
    const char* GetLabel(ELabel label) const;

    // Plain stores: the owner checks the range of a mode (the conversions and
    // labels treat a mode outside the tables as unknown) and runs the label
    // updates afterwards.
    void SetAxisKind(std::uint8_t kind) { m_axis_kind = kind; }
    void SetLinearPositionMode(std::uint8_t mode) { m_linear_position_mode = mode; }
    void SetRotaryPositionMode(std::uint8_t mode) { m_rotary_position_mode = mode; }
    void SetLinearVelocityMode(std::uint8_t mode) { m_linear_velocity_mode = mode; }
    void SetRotaryVelocityMode(std::uint8_t mode) { m_rotary_velocity_mode = mode; }
    void SetLinearAccelerationMode(std::uint8_t mode) { m_linear_acceleration_mode = mode; }
    void SetRotaryAccelerationMode(std::uint8_t mode) { m_rotary_acceleration_mode = mode; }
    void SetUserNumerator(std::uint32_t value) { m_user_numerator = value; }
    void SetUserDenominator(std::uint32_t value) { m_user_denominator = value; }
    void SetPitch(std::uint32_t value) { m_pitch = value; }

    // Stores the user unit name and runs all six label updates; a null name
    // gives 1, more than 16 characters 5 (nothing changed).
    EStatus SetUserUnitName(const char* name);

    std::uint8_t GetAxisKind() const { return m_axis_kind; }
    std::uint8_t GetLinearPositionMode() const { return m_linear_position_mode; }
    std::uint8_t GetRotaryPositionMode() const { return m_rotary_position_mode; }
    std::uint8_t GetLinearVelocityMode() const { return m_linear_velocity_mode; }
    std::uint8_t GetRotaryVelocityMode() const { return m_rotary_velocity_mode; }
    std::uint8_t GetLinearAccelerationMode() const { return m_linear_acceleration_mode; }
    std::uint8_t GetRotaryAccelerationMode() const { return m_rotary_acceleration_mode; }
    std::uint32_t GetUserNumerator() const { return m_user_numerator; }
    std::uint32_t GetUserDenominator() const { return m_user_denominator; }
    std::uint32_t GetPitch() const { return m_pitch; }
    const char* GetUserUnitName() const { return m_user_unit_name; }

    // Pitch in millimetres per revolution (p) and the user-defined ratio
    // numerator / denominator (r), both in double precision.
    double GetPitchMillimetres() const { return m_pitch / 1000.0; }
    double GetUserRatio() const
    {
        return static_cast<double>(m_user_numerator) / static_cast<double>(m_user_denominator);
    }

private:
    void SetLabel(ELabel label, const char* text);
    // Rewrites the label of the quantity for the axis kind, and the current
    // labels when the axis has that kind.
    void UpdateQuantityLabels(const SQuantityTexts& quantity, std::uint8_t kind, std::uint8_t mode, ELabel kind_label);

    std::uint8_t m_axis_kind = AXIS_KIND_ROTARY;
    std::uint8_t m_linear_position_mode = 1;
    std::uint8_t m_rotary_position_mode = 4;
    std::uint8_t m_linear_velocity_mode = 1;
    std::uint8_t m_rotary_velocity_mode = 0;
    std::uint8_t m_linear_acceleration_mode = 1;
    std::uint8_t m_rotary_acceleration_mode = 0;
    std::uint32_t m_user_numerator = 100;
    std::uint32_t m_user_denominator = 20;
    std::uint32_t m_pitch = 200;
    char m_user_unit_name[USER_UNIT_NAME_MAX + 1] = {};
    char m_labels[LABEL_COUNT][LABEL_SIZE] = {};
};
