#include "FlashDataStorage.h"

EStatus FlashDataStorage::SetRunTime(std::uint32_t seconds)
{
    m_run_time = seconds;
    return 0;
}

EStatus FlashDataStorage::Init(std::uint8_t axis_count, std::uint8_t feedback_count)
{
    m_axis_count = axis_count;
    m_feedback_count = feedback_count;
    return 0;
}

void FlashDataStorage::WriteValue(std::uint8_t slot, std::uint64_t value)
{
    if (!IsSlot(slot)) {
        return;
    }
    m_values[slot - 1] = value;
    m_valid[slot - 1] = 1;
    m_dirty = 1;
}

CExpected<std::uint64_t> FlashDataStorage::ReadValue(std::uint8_t slot)
{
    if (!IsValid(slot)) {
        return CExpected<std::uint64_t>::Failure(STATUS_VALUE_INVALID);
    }
    return CExpected<std::uint64_t>(m_values[slot - 1]);
}

void FlashDataStorage::ClearValue(std::uint8_t slot)
{
    if (!IsSlot(slot)) {
        return;
    }
    m_values[slot - 1] = 0;
    m_valid[slot - 1] = 0;
    m_dirty = 1;
}

void FlashDataStorage::SetWord(std::uint32_t word)
{
    m_word = word;
    m_dirty = 1;
}

bool FlashDataStorage::IsValid(std::uint8_t slot) const
{
    return IsSlot(slot) && m_valid[slot - 1] != 0;
}

CExpected<FlashDataStorage::SStoredMultiturn> FlashDataStorage::ReadStoredMultiturn(std::uint16_t /*feedback_id*/) const
{
    return CExpected<SStoredMultiturn>::Failure(STATUS_VALUE_INVALID);
}
