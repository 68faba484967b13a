// The drive's data store. It keeps everything in memory and marks changes with
// a dirty flag; saving to and filling from the flash does nothing, so every
// start begins with an empty store.
#pragma once

#include <cstdint>

#include "CExpected.h"
#include "DataStorage.h"

class FlashDataStorage : public DataStorage
{
public:
    FlashDataStorage() = default;

    EStatus SetRunTime(std::uint32_t seconds) override;
    EStatus Init(std::uint8_t axis_count, std::uint8_t feedback_count) override;
    void Save() override {}
    void WriteValue(std::uint8_t slot, std::uint64_t value) override;
    CExpected<std::uint64_t> ReadValue(std::uint8_t slot) override;
    bool IsValueValid(std::uint8_t slot) override { return IsValid(slot); }
    void ClearValue(std::uint8_t slot) override;
    std::uint32_t GetRunTime() override { return m_run_time; }
    std::uint16_t GetWord() override { return static_cast<std::uint16_t>(m_word); }
    void SetWord(std::uint32_t word) override;

    // The multi-turn word and single-turn byte a feedback channel stores for
    // its multi-turn restore. This store keeps none: a read answers no value
    // and a write is ignored.
    struct SStoredMultiturn
    {
        std::uint32_t multiturn = 0;
        std::uint8_t singleturn = 0;
    };
    CExpected<SStoredMultiturn> ReadStoredMultiturn(std::uint16_t feedback_id) const;
    void WriteStoredMultiturn(std::uint16_t /*feedback_id*/, std::uint32_t /*multiturn*/, std::uint8_t /*singleturn*/) {}

    // Valid flag of slot 1 to 8 (false for other numbers).
    bool IsValid(std::uint8_t slot) const;
    bool IsDirty() const { return m_dirty != 0; }
    std::uint8_t GetAxisCount() const { return m_axis_count; }
    std::uint8_t GetFeedbackCount() const { return m_feedback_count; }

private:
    static bool IsSlot(std::uint8_t slot) { return slot >= 1 && slot <= SLOT_COUNT; }

    std::uint8_t m_axis_count = 0;
    std::uint8_t m_feedback_count = 0;
    std::uint8_t m_dirty = 0;
    std::uint32_t m_run_time = 0;
    std::uint32_t m_word = 0;
    std::uint64_t m_values[SLOT_COUNT] = {};
    std::uint8_t m_valid[SLOT_COUNT] = {};
};
