#include "CBitRearranger.h"

#include "AssertException.h"

namespace {
constexpr const char* kBitRearrangerSourcePath = "base/src/CBitRearranger";
}

void CBitRearranger::Clear()
{
    m_word0 = 0;
    m_word1 = 0;
    for (SGroup& group : m_groups) {
        group = SGroup{};
    }
}

void CBitRearranger::Add(std::uint32_t source_bit, std::uint32_t target_bit)
{
    VRX_ASSERT_AT(source_bit < 32, kBitRearrangerSourcePath, 15);
    VRX_ASSERT_AT(target_bit < 32, kBitRearrangerSourcePath, 16);
    const auto distance = static_cast<std::int8_t>(static_cast<int>(target_bit) - static_cast<int>(source_bit));
    const std::uint32_t bit = std::uint32_t{1} << source_bit;
    for (SGroup& group : m_groups) {
        if (group.mask == 0) {
            group.mask = bit;
            group.shift = distance;
            return;
        }
        if (group.shift == distance) {
            group.mask |= bit;
            return;
        }
    }
    VRX_FAIL_AT(kBitRearrangerSourcePath, 42);
}

bool CBitRearranger::CanAdd(std::uint32_t source_bit, std::uint32_t target_bit) const
{
    if (source_bit >= 32 || target_bit >= 32) {
        return false;
    }
    const auto distance = static_cast<std::int8_t>(static_cast<int>(target_bit) - static_cast<int>(source_bit));
    for (const SGroup& group : m_groups) {
        if (group.mask == 0 || group.shift == distance) {
            return true;
        }
    }
    return false;
}
