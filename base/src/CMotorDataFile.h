// The motor data decoded from the image of a feedback's motor memory. Each
// family of memory feedback places the fields differently; its layout table
// gives the byte position of every field, and one decoder serves them all.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CMotorDataFileNone.h"

class CMotorDataFile : public CMotorDataFileNone
{
public:
    // Layout indices.
    enum EField : std::uint8_t
    {
        TORQUE_CONSTANT = 0,
        BACK_EMF_CONSTANT = 1,
        INERTIA = 2,
        YEAR = 4,
        WEEK = 5,
        LEGACY_THERMAL = 6,
        RESISTANCE = 7,
        PEAK_CURRENT = 8,
        CONTINUOUS_CURRENT = 9,
        Q_INDUCTANCE = 10,
        D_INDUCTANCE = 11,
        POLE_PAIRS = 12,
        CHECKSUM = 13,
        LEGACY_COIL_THERMAL = 16,
        VERSION = 17,
        VERSION_RESERVED = 18,  // the byte after the version, read without an accessor
        NAME = 19,
        COIL_THERMAL = 21,
        MAX_SPEED = 23,
        MAX_VOLTAGE = 24,
        PHASE = 25,
        BRAKE_RELEASE_DELAY = 26,
        BRAKE_APPLY_DELAY = 27,
        BRAKE_WORD = 29,
        Q_SATURATION_CURRENT = 30,
        PHASE_ADVANCE_1 = 31,
        PHASE_ADVANCE_2 = 32,
        INDUCTION_MAGNETIZING = 33,
        INDUCTION_ROTOR_TIME = 34,
        INDUCTION_VOLTS_PER_HERTZ = 35,
        MOTOR_TYPE = 36,
        THERMAL_THRESHOLD = 37,
        THERMAL_SENSOR = 38,
        MAX_D_CURRENT = 39,
        BRAKE_HOLD = 40,
        NAME_EXTENSION = 41,
        ID_TEXT = 42,
    };
    static constexpr std::size_t NAME_CHARACTERS = 16;
    static constexpr std::size_t NAME_EXTENSION_CHARACTERS = 4;
    static constexpr std::size_t ID_TEXT_CHARACTERS = 14;
    // The 16-bit float pattern of zero; the maximum d-axis current gives
    // "equal to the peak current" with it.
    static constexpr std::uint16_t RAW_ZERO = 0x8000;
    // The 8-bit sum of the bytes a checksum covers in a valid image.
    static constexpr std::uint8_t VALID_CHECKSUM = 0xFF;

    // The field positions of the three families of memory feedback.
    static const Layout SFD_LAYOUT;           // SFD, EnDat, HIPERFACE DSL (512 bytes)
    static const Layout BISS_ANALOG_LAYOUT;   // BiSS-B analog (512 bytes)
    static const Layout HIPERFACE_LAYOUT;     // HIPERFACE analog (640 bytes)

    // The float of a raw 16-bit pattern (0x8000 is zero).
    static MotorDataFloat DecodeFloat(std::uint16_t raw);
    // Range-sum mode: the 8-bit sum of the image's bytes from the version
    // position to the checksum position, both included; 0 when the layout
    // places no such range inside the `length` bytes.
    static std::uint8_t RangeSum(const Layout& layout, const std::uint8_t* image, std::size_t length);

    CMotorDataFile();

    void SetLayout(const Layout& positions) override { m_layout = positions; }
    EStatus Decode(std::size_t length, const std::uint8_t* image, bool field_sum) override;
    CExpected<std::uint8_t> GetMemoryVersion() const override { return m_version; }
    CExpected<std::uint8_t> GetMotorType() const override;
    EStatus GetMotorName(std::string& name) const override;
    CExpected<std::uint16_t> GetPoles() const override;
    CExpected<std::uint16_t> GetPhase() const override;
    CExpected<std::uint32_t> GetPeakCurrent() const override;
    CExpected<std::uint32_t> GetContinuousCurrent() const override;
    CExpected<std::uint16_t> GetMaxVoltage() const override;
    CExpected<std::uint32_t> GetInertia() const override;
    CExpected<std::uint32_t> GetTorqueConstant() const override;
    CExpected<std::uint32_t> GetBackEmfConstant() const override;
    CExpected<std::uint16_t> GetMaxSpeed() const override;
    CExpected<std::uint32_t> GetResistance() const override;
    CExpected<std::uint32_t> GetQAxisInductance() const override;
    CExpected<std::uint32_t> GetDAxisInductance() const override;
    CExpected<std::int32_t> GetQAxisSaturationCurrent() const override;
    CExpected<std::int32_t> GetMaxDAxisCurrent() const override;
    CExpected<std::int32_t> GetPhaseAdvanceConstant1() const override;
    CExpected<std::int32_t> GetPhaseAdvanceConstant2() const override;
    CExpected<std::uint32_t> GetCoilThermalConstant() const override;
    CExpected<std::uint16_t> GetBrakeCharacteristics() const override;
    CExpected<std::uint16_t> GetBrakeApplyDelay() const override;
    CExpected<std::uint16_t> GetBrakeReleaseDelay() const override;
    CExpected<std::uint8_t> GetThermalSensorType() const override;
    CExpected<std::uint32_t> GetThermalSensorFaultThreshold() const override;
    CExpected<std::uint16_t> GetManufacturingYear() const override;
    CExpected<std::uint8_t> GetManufacturingWeek() const override;
    void Print(CCharBuf& out) const override;
    std::uint8_t GetComputedChecksum() const override { return m_computed_checksum; }
    CExpected<MotorDataFloat> GetInductionMagnetizingCurrent() const override;
    CExpected<MotorDataFloat> GetInductionRotorTimeConstant() const override;
    CExpected<MotorDataFloat> GetInductionVoltsPerHertz() const override;
    std::uint8_t GetStoredChecksum() const override { return static_cast<std::uint8_t>(m_fields[CHECKSUM]); }
    CExpected<std::uint8_t> GetThermalSensorConnection() const override;
    CExpected<bool> HasBrakeHold() const override;
    CExpected<std::uint16_t> GetBrakeNormalVoltageTime() const override;
    CExpected<std::uint16_t> GetBrakeReducedVoltage() const override;
    EStatus GetMotorIdText(std::string& text) const override;

protected:
    std::uint8_t Version() const { return m_version; }

private:
    // Reads one field (absent or beyond the image: 0) into m_fields.
    void ReadField(std::size_t index);
    void ReadText(std::size_t index, char* target, std::size_t count);
    bool IsInImage(std::size_t index, std::size_t width) const;
    MotorDataFloat Float(std::size_t index) const { return DecodeFloat(m_fields[index]); }
    // float x factor, truncated and saturated to 32 unsigned bits.
    CExpected<std::uint32_t> Unsigned(std::size_t index, double factor) const;
    // float x factor, truncated; the low 32 bits (v >= 3 only).
    CExpected<std::int32_t> Signed(std::size_t index, double factor) const;
    CExpected<MotorDataFloat> Induction(std::size_t index) const;

    std::array<std::uint16_t, LAYOUT_SIZE> m_fields{};
    std::uint8_t m_version = 0;
    std::array<char, NAME_CHARACTERS + NAME_EXTENSION_CHARACTERS + 1> m_name{};
    std::array<char, ID_TEXT_CHARACTERS + 1> m_id_text{};
    // The reference resistance of the legacy fault-threshold code.
    std::uint32_t m_reference_resistance = 6810;
    std::uint8_t m_computed_checksum = 0;
    std::uint8_t m_running_sum = 0;
    Layout m_layout{};
    // The image of the running Decode.
    const std::uint8_t* m_image = nullptr;
    std::size_t m_length = 0;
};
