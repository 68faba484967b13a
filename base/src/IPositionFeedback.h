// One position-feedback channel of the drive (numbered 1 to 5), as the axes
// use it. Parties compare feedback objects only by identity.
#pragma once

#include <cstdint>
#include <string>

#include "EStatus.h"
#include "FeedbackResetNotifier.h"

class CFeedback;
class CFeedbackUserParameters;
class CUnits;
class IAxis;

class IPositionFeedback
{
public:
    // Change bits of the user parameters.
    static constexpr std::uint32_t CHANGE_MECHANICS = 0x100;
    static constexpr std::uint32_t CHANGE_PITCH = 0x1000;
    static constexpr std::uint32_t CHANGE_POLES = 0x2000;

    virtual ~IPositionFeedback() = default;

    virtual void AttachReset(FeedbackResetNotifier::SRegistration* registration) = 0;
    virtual void DetachReset(FeedbackResetNotifier::SRegistration* registration) = 0;
    virtual void UseChanged() = 0;
    virtual void SetAxis(IAxis* axis) = 0;
    virtual std::int64_t* GetPositionAddress() = 0;
    virtual std::int32_t* GetCurrentLoopValueAddress() = 0;
    virtual std::uint16_t GetType() const = 0;
    virtual std::uint8_t GetNumber() const = 0;
    // The channel's own user parameters and unit system, owned by the
    // channel for its whole life. Capture, compare and the encoder output
    // show and convert a position taken from the channel with these units.
    virtual CFeedbackUserParameters& GetUserParameters() = 0;
    virtual CUnits* GetUnits() = 0;
    // Counts per revolution, 0 when unknown.
    virtual std::uint32_t GetResolution() const = 0;
    virtual void SetPitch(std::uint32_t pitch) = 0;
    virtual void SetPoles(std::uint16_t poles) = 0;
    // The motor's mechanical type, 0 rotary, 1 linear. The user parameters
    // set their two bit-count guard flags with it.
    virtual void SetMechanics(std::uint8_t mechanical_type) = 0;
    virtual std::uint32_t GetFaultBits() const = 0;
    virtual void AfterNvLoad() = 0;
    // A stage of a parameter load (the NV manager's notification value), told
    // after the axes have taken it.
    virtual void OnParameterLoad(std::uint8_t /*stage*/) {}
    // The outermost parameter load of any kind ended (a card file's too);
    // runs on the thread of the load.
    virtual void OnParameterLoadEnded() {}
    // At most 1: no commutation information.
    virtual std::uint8_t GetDeviceState() const = 0;
    virtual bool IsAbsoluteMultiturn() const = 0;
    // An absolute type (single- or multi-turn).
    virtual bool IsAbsolute() const { return IsAbsoluteMultiturn(); }
    // The feedback's user parameters flag the motor as linear.
    virtual bool IsLinearMotor() const { return false; }
    // A feedback that carries the motor's parameters in its own memory.
    virtual bool HasMotorMemory() const { return false; }
    // True for a feedback computed by the block model (the firmware then
    // commutates itself).
    virtual bool IsModelFeedback() const { return false; }
    // Its warning bits, reported in warning source 9 + its number.
    virtual std::uint32_t GetWarningBits() const { return 0; }
    // Clears the channel's faults at a drive enable; `used_by_axis` tells
    // whether some axis takes the channel as a source. True when cleared.
    virtual bool ClearFeedbackFaults(bool /*used_by_axis*/) { return false; }
    // The device driver of the encoder (null for a feedback without one).
    virtual CFeedback* GetDevice() { return nullptr; }
    // The feedback type the user selected (FB#.SELECT); 1 is No Encoder.
    virtual std::int16_t GetSelectedFeedbackType() const { return 1; }
    // Marks that the motor parameters could not be taken from the memory.
    virtual void RaiseMotorDataFault() {}
    // The motor temperature sensor read through this channel: its
    // resistance in ohms (0xFFFFFFFF for an open circuit), whether the
    // reading is valid, and whether the encoder itself reported it. Outputs
    // the channel has nothing for stay as given.
    virtual void GetMotorTemperature(std::int32_t& /*value*/, bool& /*valid*/, bool& /*supported*/) {}
    // Starts and stops a reading through the channel's smart feedback
    // adapter: while one is started the adapter stays up, whatever the
    // channel identifies. A channel without an adapter does nothing.
    virtual EStatus AcquireSfa() { return STATUS_SUCCESS; }
    virtual void ReleaseSfa() {}
    // Whether the channel's connector is switched to feedback use, and the
    // keyword of that connector's mode ("X<n>.MODE"); a channel without a
    // connector answers false and an empty name.
    virtual bool IsConnectorActive() const { return false; }
    virtual std::string GetConnectorModeKeyword() const { return {}; }
    // The encoder's own temperature (hundredths of a degree) and its
    // measurement. Measuring asks the device only while monitoring is
    // enabled (FB#.TEMPCEN); the 500 ms list calls it for every channel.
    virtual std::int32_t GetEncoderTemperature() const { return 0; }
    virtual void MeasureEncoderTemperature() {}
    virtual bool IsEncoderTemperatureIdle() const { return true; }
    virtual bool IsEncoderTemperatureReady() const { return false; }
    virtual bool HasEncoderTemperature() const { return false; }
    virtual bool IsEncoderTemperatureEnabled() const { return false; }
    // The FPGA feedback mode bit of the active interface (FB#.FBMODE).
    virtual bool GetFeedbackMode() const { return false; }
    virtual void SetFeedbackMode(bool /*on*/) {}
    // Has the device send its configuration to the FPGA again.
    virtual void Reconfigure() = 0;
    // Whether the drive's own FPGA feedback interface serves the selected
    // type; false only while a smart feedback adapter is fitted and the
    // selected type is one of the adapter's (100 and above).
    virtual bool IsDriveInterfaceSelected() const = 0;
};
