// The device driver of a feedback channel as the channel and the axes see
// it: every encoder kind derives from this class and overrides the operations
// it supports. The base answers each question as a device without that
// capability does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "CMotorDataFileNone.h"
#include "EStatus.h"

class CCharBuf;
struct EncoderSafetyInfo;

class CFeedback
{
public:
    // Bytes of the storage in which a channel builds its device.
    static constexpr std::size_t DEVICE_STORAGE_SIZE = 3000;

    CFeedback();
    virtual ~CFeedback();
    CFeedback(const CFeedback&) = delete;
    CFeedback& operator=(const CFeedback&) = delete;

    virtual bool Initialize() { return false; }
    // Called before the device is destroyed. Nothing to do: no device holds
    // anything that outlives it.
    virtual void Release() {}
    virtual bool ClearFaults() { return false; }
    // Resolution of the encoder.
    virtual std::uint64_t GetResolution() const = 0;
    // Position counts per motor revolution (2^32) or per millimetre of a linear motor.
    virtual std::uint64_t GetPositionResolution() const = 0;
    virtual bool RequiresWakeAndShake() const { return false; }
    virtual bool IsResolutionAvailable() const { return true; }
    virtual bool UsesUserResolution() const { return false; }
    virtual bool HasHalls() const { return m_has_halls != 0; }
    virtual bool IsResolver() const { return false; }
    virtual bool IsHiperfaceDsl() const { return false; }
    virtual bool IsSsi() const { return false; }
    virtual bool WasMemoryRead() const { return false; }
    virtual std::uint16_t GetAuxValue1() const { return m_aux_value_1; }
    virtual std::uint16_t GetAuxValue2() const { return m_aux_value_2; }
    virtual bool HasValidMotorData() const { return false; }
    // One FPGA feedback command; `length` response bytes go to `buffer`;
    // `timeout` counts the busy tests after the first.
    virtual EStatus ExecuteFpgaCommand(std::uint32_t command, std::uint32_t data, std::uint16_t length,
                                       std::uint8_t* buffer, std::uint32_t timeout);
    virtual std::uint32_t GetDeviceStatus() const { return 0; }
    virtual EStatus PrintMotorMemory(CCharBuf& out);
    virtual void PrintDiagnostics(CCharBuf& /*out*/) {}
    virtual void PrintIdentity(CCharBuf& /*out*/) {}
    virtual std::uint8_t GetUserId() const { return 0; }
    virtual EStatus SetUserId(std::uint8_t /*id*/) { return CmdStatus::AccessDenied; }
    virtual EStatus ResetEncoder() { return CmdStatus::UnknownFault; }
    virtual void ReadMotorTemperature(std::uint32_t& /*value*/, bool& valid, bool& supported)
    {
        valid = false;
        supported = false;
    }
    virtual std::int32_t GetEncoderTemperature() const { return 0; }
    virtual void MeasureEncoderTemperature() {}
    virtual bool IsEncoderTemperatureIdle() const { return true; }
    virtual bool IsEncoderTemperatureReady() const { return false; }
    virtual bool HasEncoderTemperature() const { return false; }
    virtual EStatus SetTrackingCalibration(bool /*on*/) { return STATUS_SUCCESS; }
    virtual EStatus SetCalibrationThreshold(std::uint16_t /*value*/, std::uint16_t /*second*/)
    {
        return STATUS_SUCCESS;
    }
    virtual std::uint16_t GetSineGainCalibration() { return 0; }
    virtual std::uint16_t GetCosineGainCalibration() { return 0; }
    virtual std::uint16_t GetCosineOffsetCalibration() { return 0; }
    virtual std::uint16_t GetSineOffsetCalibration() { return 0; }
    virtual std::uint16_t GetPhaseOffsetCalibration() { return 0; }
    virtual EStatus ReadDeviceParameter(std::uint32_t /*address*/, std::uint16_t /*length*/, std::uint8_t* /*destination*/)
    {
        return CmdStatus::UnknownEncoder;
    }
    virtual EStatus WriteDeviceParameter(std::uint32_t /*address*/, std::uint16_t /*length*/, std::uint32_t /*low*/,
                                         std::uint32_t /*high*/)
    {
        return CmdStatus::UnknownEncoder;
    }
    virtual void PrintStatusRegisters(CCharBuf& /*out*/) {}
    virtual void Reconfigure() {}
    virtual bool HasDeviceFaults() const { return false; }
    virtual std::uint32_t GetDeviceFaults() const { return 0; }
    virtual EStatus SetMultiturnPosition(std::uint64_t /*position*/, bool /*flag*/, std::int32_t /*revolutions*/)
    {
        return CmdStatus::InvalidFeedbackType;
    }

    const CMotorDataFileNone& GetMotorDataFile() const { return *m_motor_data_file; }
    EncoderSafetyInfo* GetSafetyInfo() const { return m_safety_info; }
    std::uint8_t GetMultiturnBits() const { return m_multiturn_bits; }
    std::uint8_t GetSingleturnBits() const { return m_singleturn_bits; }

protected:
    void SetMotorDataFile(std::unique_ptr<CMotorDataFileNone> file) { m_motor_data_file = std::move(file); }
    CMotorDataFileNone& MotorDataFile() { return *m_motor_data_file; }

    std::unique_ptr<CMotorDataFileNone> m_motor_data_file;
    EncoderSafetyInfo* m_safety_info = nullptr;
    std::uint16_t m_aux_value_1 = 0;
    std::uint16_t m_aux_value_2 = 0;
    std::uint8_t m_multiturn_bits = 0;
    std::uint8_t m_singleturn_bits = 0;
    std::uint8_t m_has_halls = 0;
    std::uint16_t m_image_length = 0;
};
