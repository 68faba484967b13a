// A device whose encoder carries a memory with the motor's nameplate data:
// it reads the memory into an image, decodes it through its motor data file
// and prints the image and the decode result.
#pragma once

#include <array>
#include <cstdint>

#include "Feedback/CUniFeedback.h"

class CMemoryFeedback : public CUniFeedback
{
public:
    static constexpr std::uint16_t IMAGE_CAPACITY = 640;
    static constexpr std::uint16_t DEFAULT_IMAGE_LENGTH = 512;

    CMemoryFeedback(CFpgaFeedback& fpga, std::int16_t type);

    bool Initialize() override { return CUniFeedback::Initialize(); }
    bool WasMemoryRead() const override { return m_memory_read != 0; }
    bool HasValidMotorData() const override { return m_motor_data_valid != 0; }
    EStatus PrintMotorMemory(CCharBuf& out) override;
    void PrintDiagnostics(CCharBuf& out) override;
    void PrintIdentity(CCharBuf& out) override;

    virtual EStatus ReadMotorMemory() { return CmdStatus::UnknownFault; }
    virtual EStatus ReadSafetyData() { return CmdStatus::UnknownFault; }
    // Called at the end of a load.
    virtual bool OnMotorMemoryLoaded() { return false; }
    // Hands the family's motor data layout to the motor data file.
    virtual void ConfigureMotorDataLayout() {}
    virtual bool QueryMemoryOption(std::uint32_t /*first*/, std::uint32_t /*second*/) { return false; }
    virtual bool IsSil3() const { return false; }
    virtual bool IsSil2() const { return false; }

    // Sets the image length and zero-fills it; above 640 is a broken invariant.
    void SetMemorySize(std::uint16_t length);
    // Reads and decodes the motor memory; the flags describe this load only.
    void LoadMotorMemory();

    void SetChecksumMode(std::uint8_t mode) { m_checksum_mode = mode; }
    std::uint32_t GetDecodeResult() const { return m_decode_result; }
    std::uint16_t GetImageLength() const { return m_length; }
    const std::uint8_t* GetImage() const { return m_image; }

protected:
    std::uint8_t* Image() { return m_buffer.data(); }
    // Enters setup mode and sends the type command with the device's timeout;
    // a failing type command logs `text` with its status at Info level under
    // the device's `log_path`, the module staying in setup mode. True when
    // both passed.
    bool EnterSetupAndSetType(std::uint32_t timeout, const char* log_path, const char* text);

    std::uint8_t m_checksum_mode = 0;
    std::uint8_t m_memory_read = 0;
    std::uint8_t m_motor_data_valid = 0;
    std::uint32_t m_decode_result = 0;
    std::uint16_t m_length = DEFAULT_IMAGE_LENGTH;
    std::uint8_t* m_image = nullptr;
    std::array<std::uint8_t, IMAGE_CAPACITY> m_buffer{};
};
