// Plays the encoder interface of the FPGA for feedback channels 1 to 5: it
// watches the firmware's 32-bit writes to the channel's command and argument
// registers and answers memory reads in the status register and the memory
// window of the channel's FPGA module, from the simulated encoder type and
// memory version of each channel. The SFD and HIPERFACE DSL memories hold the
// nameplate data of one simulated servo motor (MotorImage).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "CExpected.h"
#include "CFpgaGeneralPurposeFake.h"
#include "EStatus.h"

namespace offline {

class CFeedbackMemorySimulation
{
public:
    static constexpr std::uint16_t CHANNEL_COUNT = 5;

    // Register offsets inside a channel's FPGA module.
    static constexpr std::uint32_t STATUS_REGISTER = 0x2418;
    static constexpr std::uint32_t COMMAND_REGISTER = 0x2424;
    static constexpr std::uint32_t ARGUMENT_REGISTER = 0x2428;
    static constexpr std::uint32_t MEMORY_WINDOW = 0x2800;
    static constexpr std::uint32_t MEMORY_WINDOW_SIZE = 256;
    // The motor data image of the SFD and HIPERFACE DSL memories, and the
    // part of the window that the SFD presents (image bytes 128 to 511).
    static constexpr std::uint32_t MOTOR_IMAGE_SIZE = 512;
    static constexpr std::uint32_t SFD_WINDOW_SIZE = 384;
    using MotorImage = std::array<std::uint8_t, MOTOR_IMAGE_SIZE>;

    CFeedbackMemorySimulation();
    CFeedbackMemorySimulation(const CFeedbackMemorySimulation&) = delete;
    CFeedbackMemorySimulation& operator=(const CFeedbackMemorySimulation&) = delete;

    // The feedback type the drive selected on a channel (FB#.SELECT); runs
    // on the thread that writes the channel's command register.
    using SelectedType = std::function<std::int16_t(std::uint16_t channelId)>;

    // Remembers the fake and appends OnFpgaWrite to its write observers; the
    // result of the append is returned. A missing fake is a broken invariant.
    // The FPGA's own ideal encoder answers on a channel only while `selected`
    // names it (the ideal encoder, 63, or a block-model feedback, 57 to 61);
    // without `selected` it answers nowhere, so a channel's automatic search
    // never stops on it.
    bool Attach(CFpgaGeneralPurposeFake* fpga, SelectedType selected = {});
    // Forgets the fake (before it is deleted); writes are then ignored.
    void Detach()
    {
        m_fpga = nullptr;
        m_selected = {};
    }

    void OnFpgaWrite(CFpgaGeneralPurposeFake::WriteNotification notification);

    // Channel id 1 to 5; status 60 for any other id.
    CExpected<std::int16_t> GetIdentified(std::uint16_t channelId) const;
    CExpected<std::uint8_t> GetMemoryVersion(std::uint16_t channelId) const;
    // Channel id 1 to 5 (else 60). The type must be one of the simulated
    // feedback types and the memory version 0 to 4 (else 3).
    EStatus SetIdentified(std::uint16_t channelId, std::int16_t type);
    EStatus SetMemoryVersion(std::uint16_t channelId, std::uint8_t version);

    // The motor data image as the encoder stores it (the layout of the SFD,
    // EnDat and HIPERFACE DSL families) with the given memory version: a
    // rotary permanent-magnet servo motor, 8 poles, 3 A continuous and 9 A
    // peak, with a checksum that makes the image valid.
    static MotorImage BuildMotorImage(std::uint8_t version);

private:
    struct Channel
    {
        std::atomic<std::int16_t> type;
        std::atomic<std::uint8_t> memoryVersion;
        std::uint32_t argument;
    };

    void ClearWindow(std::uint32_t base);
    void WriteMemoryAnswer(std::uint32_t base, std::int16_t type, std::uint8_t version);
    void WriteMotorImage(std::uint32_t base, std::int16_t type, std::uint8_t version);
    void WriteParameterAnswer(std::uint32_t base, int answer);
    void HandleEnDatCommand2(std::uint32_t base, std::uint32_t argument, std::int16_t type, std::uint8_t version);
    bool IsIdealSelected(std::uint16_t channelId) const;

    CFpgaGeneralPurposeFake* m_fpga = nullptr;
    SelectedType m_selected;
    std::array<Channel, CHANNEL_COUNT> m_channels;
};

}  // namespace offline
