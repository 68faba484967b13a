// The safety module's 33-byte cyclic data block as the drive keeps it: the
// module state, the axes' safe states, the safe inputs and outputs, the two
// monitor words, the function bits of each axis and the FSoE states. The four
// 32-bit fields (bytes 5, 9, 25 and 29) are held in host order, every other
// byte as the module sent it. The safety keywords read it; the cyclic handler
// writes it on the thread that runs the link.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Safety {

class CCyclicData : public std::array<std::uint8_t, 33>
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CCyclicData";
    static constexpr std::size_t SIZE = 33;
    static constexpr std::size_t MODULE_STATE = 0;
    static constexpr std::size_t AXIS_FUNCTIONS[2] = {13, 18};
    static constexpr std::size_t FUNCTION_BYTES = 5;
    static constexpr std::size_t WORD_FIELDS[4] = {5, 9, 25, 29};

    CCyclicData() : std::array<std::uint8_t, 33>{} { Clear(); }

    // The contents before the module's first block: 0xFF, 0xC0, 0x40, zeros.
    void Clear();
    // Takes a block as it came over the link (32-bit fields big-endian).
    void Store(const std::uint8_t* block);

    // True when any bit of `mask` is set in function byte `index` (0 to 4)
    // of axis `group` (1 or 2); other arguments are a programming error.
    bool IsFunctionActive(std::uint8_t group, std::uint8_t index, std::uint8_t mask) const;
    // The `count` bits from bit `shift` of the bytes from `offset` (first
    // byte least significant): 0, or 1 for an offset, shift or count the
    // block cannot give.
    static int GetField(const CCyclicData& block, std::size_t offset, std::uint8_t shift, std::uint8_t count,
                        std::uint32_t& value);
};

}  // namespace Safety
