// Records how the bits of a digital I/O word move: up to eight groups, each
// the mask of the source bits that move by the same signed distance.
#pragma once

#include <cstddef>
#include <cstdint>

class CBitRearranger
{
public:
    static constexpr std::size_t kGroupCount = 8;

    struct SGroup
    {
        std::uint32_t mask = 0;  // 0: the group is free
        std::int8_t shift = 0;   // target bit - source bit
    };

    CBitRearranger() { Clear(); }

    // All groups free, both words 0.
    void Clear();
    // Source bit moves to target bit (both below 32).
    void Add(std::uint32_t source_bit, std::uint32_t target_bit);
    // Whether Add would take the mapping (both bits below 32 and a free group
    // or one with the same distance).
    bool CanAdd(std::uint32_t source_bit, std::uint32_t target_bit) const;

    // The rearranged word, read directly by the digital state keywords.
    const std::uint32_t* GetWordAddress() const { return &m_word0; }

    const SGroup& GetGroup(std::size_t index) const { return m_groups[index]; }

private:
    std::uint32_t m_word0 = 0;
    std::uint32_t m_word1 = 0;
    SGroup m_groups[kGroupCount];
};
