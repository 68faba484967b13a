// The warnings of one axis: a warning word per warning source (0 to 16). The
// warning table, texts and printing join with the supervision.
#pragma once

#include <array>
#include <cstdint>

class CWarningHandler
{
public:
    static constexpr std::size_t SOURCE_COUNT = 17;

    struct SWord
    {
        std::uint8_t source = 0;
        std::uint32_t bits = 0;
    };

    explicit CWarningHandler(std::uint16_t axis_id) : m_axis_id(axis_id)
    {
        for (std::size_t i = 0; i < SOURCE_COUNT; ++i) {
            m_words[i] = {static_cast<std::uint8_t>(i), 0};
        }
    }

    std::uint16_t GetAxisId() const { return m_axis_id; }
    std::array<SWord, SOURCE_COUNT>& Words() { return m_words; }
    void ClearSource(std::uint8_t source)
    {
        if (source < SOURCE_COUNT) {
            m_words[source].bits = 0;
        }
    }

private:
    std::uint16_t m_axis_id;
    std::array<SWord, SOURCE_COUNT> m_words{};
};
