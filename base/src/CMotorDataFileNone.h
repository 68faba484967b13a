// The motor data of a feedback device: typed answers about the nameplate data
// that a motor memory holds. This class is the device without such data:
// every question fails. Devices without a motor memory keep one for life.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "CExpected.h"
#include "EStatus.h"

class CCharBuf;

// A decoded motor-data float: value = mantissa / 2^shift (the shift read as a
// signed 16-bit number); a zero mantissa is 0.0.
struct MotorDataFloat
{
    std::int32_t mantissa = 0;
    std::uint16_t shift = 0;

    double ToDouble() const;
};

class CMotorDataFileNone
{
public:
    static constexpr std::size_t LAYOUT_SIZE = 43;
    static constexpr std::uint16_t ABSENT = 0xFFFF;
    using Layout = std::array<std::uint16_t, LAYOUT_SIZE>;

    virtual ~CMotorDataFileNone() = default;
    virtual void SetLayout(const Layout& /*positions*/) {}
    // 0 valid, 2 no image, 3 no version, 4 checksum (1 without a decoder).
    virtual EStatus Decode(std::size_t /*length*/, const std::uint8_t* /*image*/, bool /*field_sum*/) { return CmdStatus::UnknownFault; }
    virtual CExpected<std::uint8_t> GetMemoryVersion() const { return None<std::uint8_t>(); }
    virtual CExpected<std::uint8_t> GetMotorType() const { return None<std::uint8_t>(); }
    virtual EStatus GetMotorName(std::string& /*name*/) const { return NO_DATA; }
    virtual CExpected<std::uint16_t> GetPoles() const { return None<std::uint16_t>(); }
    virtual CExpected<std::uint16_t> GetPhase() const { return None<std::uint16_t>(); }
    virtual CExpected<std::uint32_t> GetPeakCurrent() const { return None<std::uint32_t>(); }
    virtual CExpected<std::uint32_t> GetContinuousCurrent() const { return None<std::uint32_t>(); }
    virtual CExpected<std::uint16_t> GetMaxVoltage() const { return None<std::uint16_t>(); }
    virtual CExpected<std::uint32_t> GetInertia() const { return None<std::uint32_t>(); }
    virtual CExpected<std::uint32_t> GetTorqueConstant() const { return None<std::uint32_t>(); }
    virtual CExpected<std::uint32_t> GetBackEmfConstant() const { return None<std::uint32_t>(); }
    virtual CExpected<std::uint16_t> GetMaxSpeed() const { return None<std::uint16_t>(); }
    virtual CExpected<std::uint32_t> GetResistance() const { return None<std::uint32_t>(); }
    virtual CExpected<std::uint32_t> GetQAxisInductance() const { return None<std::uint32_t>(); }
    virtual CExpected<std::uint32_t> GetDAxisInductance() const { return None<std::uint32_t>(); }
    virtual CExpected<std::int32_t> GetQAxisSaturationCurrent() const { return None<std::int32_t>(); }
    virtual CExpected<std::int32_t> GetMaxDAxisCurrent() const { return None<std::int32_t>(); }
    virtual CExpected<std::int32_t> GetPhaseAdvanceConstant1() const { return None<std::int32_t>(); }
    virtual CExpected<std::int32_t> GetPhaseAdvanceConstant2() const { return None<std::int32_t>(); }
    virtual CExpected<std::uint32_t> GetCoilThermalConstant() const { return None<std::uint32_t>(); }
    virtual CExpected<std::uint16_t> GetBrakeCharacteristics() const { return None<std::uint16_t>(); }
    virtual CExpected<std::uint16_t> GetBrakeApplyDelay() const { return None<std::uint16_t>(); }
    virtual CExpected<std::uint16_t> GetBrakeReleaseDelay() const { return None<std::uint16_t>(); }
    virtual CExpected<std::uint8_t> GetThermalSensorType() const { return None<std::uint8_t>(); }
    virtual CExpected<std::uint32_t> GetThermalSensorFaultThreshold() const { return None<std::uint32_t>(); }
    virtual CExpected<std::uint16_t> GetManufacturingYear() const { return None<std::uint16_t>(); }
    virtual CExpected<std::uint8_t> GetManufacturingWeek() const { return None<std::uint8_t>(); }
    virtual void Print(CCharBuf& out) const;
    virtual std::uint8_t GetComputedChecksum() const { return 0; }
    virtual CExpected<MotorDataFloat> GetInductionMagnetizingCurrent() const { return None<MotorDataFloat>(); }
    virtual CExpected<MotorDataFloat> GetInductionRotorTimeConstant() const { return None<MotorDataFloat>(); }
    virtual CExpected<MotorDataFloat> GetInductionVoltsPerHertz() const { return None<MotorDataFloat>(); }
    virtual std::uint8_t GetStoredChecksum() const { return 0; }
    virtual CExpected<std::uint8_t> GetThermalSensorConnection() const { return None<std::uint8_t>(); }
    virtual CExpected<bool> HasBrakeHold() const { return None<bool>(); }
    virtual CExpected<std::uint16_t> GetBrakeNormalVoltageTime() const { return None<std::uint16_t>(); }
    virtual CExpected<std::uint16_t> GetBrakeReducedVoltage() const { return None<std::uint16_t>(); }
    virtual EStatus GetMotorIdText(std::string& /*text*/) const { return NO_DATA; }

protected:
    static constexpr EStatus NO_DATA = CmdStatus::InvalidData;

    template <typename T>
    static CExpected<T> None()
    {
        return CExpected<T>::Failure(NO_DATA);
    }
};
