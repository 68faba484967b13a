// The EnDat encoder (type 30 with analog incremental signals, type 31 purely
// digital, EnDat 2.1 or 2.2). Its memory is read and written in memory areas
// and 16-bit word addresses through FPGA feedback commands 2 and 3: the
// manufacturer's parameter block gives type, position bits and resolution,
// the OEM areas hold the motor data image, and safety encoders add a safety
// data block, the short recovery time and the motor temperature.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "Feedback/CFeedbackParameterObserver.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/CMemoryFeedback.h"

class CEndatFeedback : public CMemoryFeedback
{
public:
    // Memory areas.
    static constexpr std::uint8_t AREA_PARAMETERS_1 = 0xA1;
    static constexpr std::uint8_t AREA_PARAMETERS_2 = 0xA3;
    static constexpr std::uint8_t AREA_PARAMETERS_3 = 0xA5;
    static constexpr std::uint8_t AREA_PARAMETERS_4 = 0xA7;
    static constexpr std::uint8_t AREA_OEM_1 = 0xA9;
    static constexpr std::uint8_t AREA_OEM_2 = 0xAB;
    static constexpr std::uint8_t AREA_INIT_FUNCTION = 0xB9;
    static constexpr std::uint8_t AREA_PARAMETERS_22 = 0xBD;

    // FPGA feedback commands.
    static constexpr std::uint32_t CMD_RESET = 0;
    static constexpr std::uint32_t CMD_WRITE_MEMORY = 3;
    static constexpr std::uint32_t CMD_ADDITIONAL_DATA = 4;
    static constexpr std::uint32_t CMD_SPECIAL_MODE = 41;
    static constexpr std::uint32_t REG_TEMPERATURE = 44;

    static constexpr std::size_t PARAMETER_WORDS = 44;
    static constexpr std::size_t LABELLED_WORDS = 37;
    static constexpr std::size_t CHECKSUM_WORD = 43;

    // type: 30 or 31. The device writes the channel's safety record (null
    // when the channel has none). The user parameters must outlive the device.
    CEndatFeedback(CFpgaFeedback& fpga, std::int16_t type, CFeedbackUserParameters& user,
                   EncoderSafetyInfo* safety_info, std::uint8_t resolution_format = 1);
    ~CEndatFeedback() override;

    bool Initialize() override;
    std::uint64_t GetResolution() const override { return m_resolution; }
    std::uint64_t GetPositionResolution() const override;
    void PrintDiagnostics(CCharBuf& out) override;
    void PrintIdentity(CCharBuf& out) override;
    void ReadMotorTemperature(std::uint32_t& value, bool& valid, bool& supported) override;
    void Reconfigure() override;
    EStatus SetResolution() override;
    EStatus ReadMotorMemory() override;
    EStatus ReadSafetyData() override;
    void ConfigureMotorDataLayout() override;
    bool IsSil3() const override { return m_safety != 0; }

    // Reads `count` bytes (even, at most up to word 255) from word `first` of
    // the area into the destination.
    virtual EStatus ReadEndatMemory(std::uint8_t area, std::uint16_t first, std::uint8_t* destination,
                                    std::uint16_t count);
    // Writes `count` words from word `first` of the area.
    virtual EStatus WriteEndatMemory(std::uint8_t area, std::uint16_t first, const std::uint16_t* words,
                                     std::uint16_t count);
    // Puts the words into the data window, two to a 32-bit write.
    virtual EStatus WriteDataWords(std::uint32_t ignored, const std::uint16_t* words, std::uint16_t count);

    const char* GetDesignation() const { return m_designation.data(); }
    std::uint16_t GetInitFunction() const { return m_init_function; }
    std::uint16_t GetInitFunctionAfterRecoveryTime() const { return m_init_function_recovery; }

private:
    // Runs on the thread that changes the user parameters: main at start-up,
    // service_thread afterwards.
    void OnUserParametersChanged(std::uint64_t bits);

    EStatus ReadParameters();
    void Decode();
    EStatus SetPositionBits();
    EStatus SetShortRecoveryTime();
    void ReadDesignation();
    bool IsRotary() const;
    bool IsLinear() const;
    // Two parameter words as one 32-bit value, the low word first.
    std::uint32_t Word32(std::size_t low) const;
    // A byte of the parameter block, each word little-endian.
    std::uint8_t Byte(std::size_t offset) const;
    // The scaling factor (3 bits) and measuring steps of a linear EnDat 2.2
    // encoder without a measuring step.
    EStatus ReadScaling(std::uint16_t& factor, std::uint32_t& steps);

    CFeedbackUserParameters& m_user;
    CFeedbackParameterObserver m_observer;
    std::array<std::uint16_t, PARAMETER_WORDS> m_parameters{};
    std::uint8_t m_model = 0;
    std::uint8_t m_endat22 = 0;
    std::uint8_t m_safety = 0;
    std::array<char, 9> m_designation{};
    std::uint16_t m_position_bits = 0;
    std::uint16_t m_measuring_step = 0;
    std::uint16_t m_init_function = 0;
    std::uint16_t m_init_function_recovery = 0;
    std::uint64_t m_resolution = 0;
    std::string m_model_number;
    std::string m_serial_number;
};
