// The memory-backed cyclic data area: the firmware reads the read area and
// writes the write area (ReadBack... reads the write area); a simulation fills
// the read area through the Sim... operations. No notifications. An access
// beyond the 256 words reads 0 and writes nothing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "CFpgaCyclicDouble.h"

class CFpgaCyclicFake : public CFpgaCyclicDouble
{
public:
    static constexpr std::size_t WORD_COUNT = 256;  // 512 bytes per area

    CFpgaCyclicFake() = default;
    CFpgaCyclicFake(const CFpgaCyclicFake&) = delete;
    CFpgaCyclicFake& operator=(const CFpgaCyclicFake&) = delete;

    std::uint16_t Read16(std::uint16_t index) override;
    std::int16_t ReadS16(std::uint16_t index) override;
    std::uint32_t Read32(std::uint16_t index) override;
    std::int32_t ReadS32(std::uint16_t index) override;
    std::uint64_t Read64(std::uint16_t index) override;
    std::int64_t ReadS64(std::uint16_t index) override;
    void SetBits16(std::uint16_t index, std::uint16_t mask) override;
    void ClearBits16(std::uint16_t index, std::uint16_t mask) override;
    void Write16(std::uint16_t index, std::uint16_t value) override;
    void WriteS16(std::uint16_t index, std::int16_t value) override;
    void Write32(std::uint16_t index, std::uint32_t value) override;
    void WriteS32(std::uint16_t index, std::int32_t value) override;
    void Write64(std::uint16_t index, std::uint64_t value) override;
    void WriteS64(std::uint16_t index, std::int64_t value) override;
    void SetBits32(std::uint16_t index, std::uint32_t mask) override;
    void ClearBits32(std::uint16_t index, std::uint32_t mask) override;
    std::uint16_t ReadBack16(std::uint16_t index) override;
    std::int16_t ReadBackS16(std::uint16_t index) override;
    std::uint32_t ReadBack32(std::uint16_t index) override;
    std::int32_t ReadBackS32(std::uint16_t index) override;
    std::uint64_t ReadBack64(std::uint16_t index) override;
    std::int64_t ReadBackS64(std::uint16_t index) override;
    std::uint16_t* WriteAreaPointer() override { return m_writeArea.data(); }
    std::uint16_t* ReadAreaPointer() override { return m_readArea.data(); }

    void SimWrite8(std::uint16_t index, std::uint8_t value) override;
    void SimWrite16(std::uint16_t index, std::uint16_t value) override;
    void SimWriteS16(std::uint16_t index, std::int16_t value) override;
    void SimWrite32(std::uint16_t index, std::uint32_t value) override;
    // Does nothing, as the area this fake stands for does.
    void SimWriteS32(std::uint16_t, std::int32_t) override {}
    void SimWrite64(std::uint16_t index, std::uint64_t value) override;
    void SimWriteS64(std::uint16_t index, std::int64_t value) override;

    // Channels 0 to 4 start at bytes 32, 36, 40, 44 and 48 of the read area;
    // any other channel gives the record of channel 0.
    std::uint16_t* ChannelPointer(std::uint16_t channel) override;

private:
    using Area = std::array<std::uint16_t, WORD_COUNT>;

    template <typename T>
    static T Load(const Area& area, std::uint16_t index);
    template <typename T>
    static void Store(Area& area, std::uint16_t index, T value);

    Area m_readArea{};
    Area m_writeArea{};
};
