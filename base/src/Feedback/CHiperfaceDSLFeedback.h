// The HIPERFACE DSL encoder, whose position and parameter channel run over
// the motor cable. The device reaches it through the FPGA feedback module by
// short register accesses, long messages that read or write encoder
// resources, and file reads; it loads the motor data from the encoder file
// "HALV-ID" and fills the channel's safety identity.
#pragma once

#include <array>
#include <cstdint>

#include "Feedback/CFeedbackParameterObserver.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/CMemoryFeedback.h"

struct EncoderSafetyInfo;

class CHiperfaceDSLFeedback : public CMemoryFeedback
{
public:
    // Settings holding the passwords of encoder access levels 3 and 4
    // (32-bit numbers, decimal or 0x-hexadecimal; 0 when unset).
    static constexpr const char* LEVEL3_PASSWORD_SETTING = "VRX_DSL_LEVEL3_PASSWORD";
    static constexpr const char* LEVEL4_PASSWORD_SETTING = "VRX_DSL_LEVEL4_PASSWORD";

    static constexpr std::size_t TYPE_NAME_LENGTH = 18;
    static constexpr std::size_t SERIAL_LENGTH = 10;

    // Encoder parameter addresses.
    static constexpr std::uint32_t PARAM_RESET = 0x100;
    static constexpr std::uint32_t PARAM_POSITION = 0x101;
    static constexpr std::uint32_t PARAM_ACCESS_LEVEL = 0x104;
    static constexpr std::uint32_t PARAM_USER_ID = 0x109;

    // `safety_info` is the channel's record (may be null).
    CHiperfaceDSLFeedback(CFpgaFeedback& fpga, CFeedbackUserParameters& parameters, EncoderSafetyInfo* safety_info);

    bool Initialize() override;
    std::uint64_t GetResolution() const override;
    std::uint64_t GetPositionResolution() const override;
    bool IsHiperfaceDsl() const override { return true; }
    void PrintIdentity(CCharBuf& out) override;
    std::uint8_t GetUserId() const override { return m_user_id; }
    EStatus SetUserId(std::uint8_t id) override;
    EStatus ResetEncoder() override;
    void ReadMotorTemperature(std::uint32_t& value, bool& valid, bool& supported) override;
    std::int32_t GetEncoderTemperature() const override { return static_cast<std::int32_t>(m_temperature * 100U); }
    void MeasureEncoderTemperature() override;
    bool IsEncoderTemperatureIdle() const override { return m_measuring == 0; }
    bool IsEncoderTemperatureReady() const override;
    bool HasEncoderTemperature() const override { return true; }
    EStatus ReadDeviceParameter(std::uint32_t address, std::uint16_t length, std::uint8_t* destination) override;
    EStatus WriteDeviceParameter(std::uint32_t address, std::uint16_t length, std::uint32_t low,
                                 std::uint32_t high) override;
    void PrintStatusRegisters(CCharBuf& out) override;
    void Reconfigure() override;
    EStatus SetMultiturnPosition(std::uint64_t position, bool is_signed, std::int32_t revolutions) override;
    EStatus ReadMotorMemory() override;
    EStatus ReadSafetyData() override;
    void ConfigureMotorDataLayout() override;
    bool IsSil2() const override { return m_type_name[6] == '2'; }

    // A long message: the request words in the data window, the reply of
    // (length & 0xFF) bytes into `destination`.
    virtual EStatus ReadLongMessage(std::uint16_t offset, std::uint16_t header, std::uint32_t word0,
                                    std::uint32_t word1, std::uint8_t* destination, std::uint16_t length);
    // The contents of the file opened last.
    virtual EStatus ReadFileData(std::uint8_t* destination, std::uint16_t length);

    // Encoder parameters by address; lengths 0, 2, 4 and 8 (else 1).
    EStatus ReadParameter(std::uint32_t address, std::uint16_t length, std::uint8_t* destination);
    EStatus WriteParameter(std::uint32_t address, std::uint16_t length, std::uint32_t low, std::uint32_t high);
    // Opens a file of at most 8 characters and reads `length` bytes of it.
    EStatus ReadFile(const char* name, std::uint8_t* destination, std::uint16_t length);

    const char* GetTypeName() const { return m_type_name.data(); }
    const char* GetSerialNumber() const { return m_serial.data(); }
    std::uint32_t GetEncoderId() const { return m_encoder_id; }
    bool IsInitialized() const { return m_initialized != 0; }

private:
    // One status or encoder register (1 byte).
    EStatus ReadRegister(std::uint32_t data, std::uint8_t& value);
    // Resolution, range and encoder type: bits, mechanical type, resolution commands.
    EStatus ConfigureBits();
    // Polls encoder register 0x28 until it shows `state`, within the time limit.
    bool WaitTemperatureState(std::uint8_t state);
    bool ReadsTemperatureState(std::uint8_t state);
    // Runs on the thread that changes the user parameters (service_thread).
    void OnUserParametersChanged(std::uint64_t bits);
    bool IsLinear() const;

    CFeedbackUserParameters& m_parameters;
    CFeedbackParameterObserver m_observer;
    std::array<char, TYPE_NAME_LENGTH + 1> m_type_name{};
    std::array<char, SERIAL_LENGTH + 1> m_serial{};
    std::uint8_t m_initialized = 0;
    std::uint32_t m_encoder_id = 0;
    std::uint8_t m_user_id = 0;
    std::uint32_t m_temperature = 0;
    std::uint32_t m_measuring = 0;
    std::uint8_t m_safety_file = 0;
    std::uint8_t m_memory_file = 0;
};
