// The getter of a keyword that shows a field of the safety module's cyclic
// data block: `count` bits from bit `shift` of the bytes from `offset` (32
// bits from four bytes, first byte least significant), read through the
// block's own field rule; a single bit may be shown inverted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "CGetCommandData.h"
#include "CmdHndlDataTypes.h"
#include "CmdStatus.h"
#include "Safety/CCyclicData.h"

namespace Safety {

template <typename T>
class CGetSafetyCyclicDataCommand : public CGetCommandDataT<T>
{
public:
    CGetSafetyCyclicDataCommand(const CCyclicData& block, std::size_t offset, std::uint8_t shift, std::uint8_t count,
                                bool invert)
        : m_block(block), m_offset(offset), m_shift(shift), m_count(count), m_invert(invert)
    {
    }
    // Runs on the thread that reads the keyword; the block is written by the
    // link's thread, a byte (or word) at a time.
    EStatus Get(std::uint64_t& value) override
    {
        std::uint32_t raw = 0;
        if (CCyclicData::GetField(m_block, m_offset, m_shift, m_count, raw) != 0) {
            value = 0;
            return CmdStatus::InvalidData;
        }
        if (m_invert && m_count == 1) {
            raw ^= 1U;
        }
        if constexpr (std::is_same_v<T, bool>) {
            value = CCommandValue::From<bool>(raw != 0);
        } else {
            value = CCommandValue::From<T>(static_cast<T>(raw));
        }
        return STATUS_SUCCESS;
    }

private:
    const CCyclicData& m_block;
    std::size_t m_offset;
    std::uint8_t m_shift;
    std::uint8_t m_count;
    bool m_invert;
};

}  // namespace Safety
