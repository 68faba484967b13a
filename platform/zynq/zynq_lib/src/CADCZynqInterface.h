// The processor's analog converter without a processor: channel 0 follows a
// float source that the drive's simulated temperature sensor sets, the other
// channels read 0.
#pragma once

#include <array>
#include <cstdint>

#include "CADCInterface.h"
#include "CmdStatus.h"

class CADCZynqInterface : public CADCInterface
{
public:
    static constexpr std::uint32_t CHANNEL_COUNT = 8;
    static constexpr EStatus STATUS_INVALID_INDEX = CmdStatus::InvalidIndex;  // "Invalid index (out-of-range)!"

    explicit CADCZynqInterface(float& channel0_source) : m_channel0_source(channel0_source) {}

    EStatus GetChannel(std::uint32_t channel, std::uint32_t& value) override;
    std::uint16_t GetReferenceMillivolts() override { return 0xFFFF; }
    // Channel 0 takes the source truncated to an integer (its low 16 bits).
    void UpdateAllChannels() override;
    std::uint32_t GetChannelCount() override { return CHANNEL_COUNT; }

    // Converter channel number and units text of a channel (0 and an empty
    // text for a channel beyond the count).
    std::uint8_t GetConverterChannel(std::uint32_t channel) const
    {
        return channel < CHANNEL_COUNT ? CONVERTER_CHANNELS[channel] : std::uint8_t{0};
    }
    const char* GetUnitsText(std::uint32_t channel) const { return channel < CHANNEL_COUNT ? UNITS[channel] : ""; }

private:
    static constexpr std::uint8_t CONVERTER_CHANNELS[CHANNEL_COUNT] = {0, 3, 1, 2, 6, 13, 14, 15};
    static constexpr const char* UNITS[CHANNEL_COUNT] = {
        " [V] (Die Temp)", " [V] (Motor Temp)", " [V] (Vccint)",  " [V] (Vccaux)",
        " [V] (Vccbram)",  " [V] (Vccpint)",    " [V] (Vccpaux)", " [V] (Vccoddr)"};

    float& m_channel0_source;
    std::array<std::uint16_t, CHANNEL_COUNT> m_raw{};
};
