#include "Safety/CCyclicData.h"

#include <algorithm>
#include <cstring>

#include "AssertException.h"
#include "Safety/BigEndian.h"

namespace Safety {

void CCyclicData::Clear()
{
    fill(0);
    (*this)[0] = 0xFF;
    (*this)[1] = 0xC0;
    (*this)[2] = 0x40;
}

void CCyclicData::Store(const std::uint8_t* block)
{
    std::memcpy(data(), block, SIZE);
    for (const std::size_t field : WORD_FIELDS) {
        const std::uint32_t host = ReadU32(block + field);
        std::memcpy(data() + field, &host, sizeof(host));
    }
}

bool CCyclicData::IsFunctionActive(std::uint8_t group, std::uint8_t index, std::uint8_t mask) const
{
    VRX_ASSERT_AT(group == 1 || group == 2, SOURCE_PATH, 41);
    VRX_ASSERT_AT(index < FUNCTION_BYTES, SOURCE_PATH, 42);
    return ((*this)[AXIS_FUNCTIONS[group - 1U] + index] & mask) != 0;
}

int CCyclicData::GetField(const CCyclicData& block, std::size_t offset, std::uint8_t shift, std::uint8_t count,
                          std::uint32_t& value)
{
    value = 0;
    if (count == 0 || shift > 8 || offset >= SIZE) {
        return 1;
    }
    const std::size_t bytes = (count - 1U) / 8U + 1U;
    // A field must lie inside the block, also at its end.
    if (bytes > 4 || offset + bytes > SIZE) {
        return 1;
    }
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        word |= static_cast<std::uint32_t>(block[offset + i]) << (8U * i);
    }
    word >>= shift;
    if (count < 32) {
        word &= (1U << count) - 1U;
    }
    value = word;
    return 0;
}

}  // namespace Safety
