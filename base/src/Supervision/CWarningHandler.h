// The warnings of one axis: the current warning word of each of the 17
// warning sources (the fault sources), turned into numbers and texts through
// the constant warning table. Warnings are neither latched, recorded nor
// announced: a bit disappears with the next word stored without it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "CFaultHandler.h"
#include "EStatus.h"

class CCharBuf;

class CWarningHandler
{
public:
    static constexpr std::size_t ACTIVE_LIST_SIZE = 3;

    struct SWord
    {
        std::uint8_t source = 0;
        std::uint32_t bits = 0;
    };
    // One entry of the constant warning table; the text has no full stop.
    struct STableEntry
    {
        std::uint16_t number;
        std::uint16_t reserved;
        std::uint8_t source;
        std::uint8_t reserved_bytes[3];
        std::uint32_t mask;
        const char* text;
    };
    static constexpr std::size_t TABLE_SIZE = 148;
    // The 17 warning words that internal readers take.
    using AlertGroup = std::array<SWord, CFaultHandler::SOURCE_COUNT>;

    explicit CWarningHandler(std::uint16_t axis_id) : m_axis_id(axis_id)
    {
        for (std::size_t i = 0; i < CFaultHandler::SOURCE_COUNT; ++i) {
            m_words[i] = {static_cast<std::uint8_t>(i), 0};
        }
    }

    std::uint16_t GetAxisId() const { return m_axis_id; }
    AlertGroup& Words() { return m_words; }
    void ClearSource(std::uint8_t source)
    {
        if (source < CFaultHandler::SOURCE_COUNT) {
            m_words[source].bits = 0;
        }
    }
    void SetWarningWord(std::uint8_t source, std::uint32_t word)
    {
        if (source < CFaultHandler::SOURCE_COUNT) {
            m_words[source].bits = word;
        }
    }
    bool HasWarnings() const;

    // The table in its fixed order.
    static const std::array<STableEntry, TABLE_SIZE>& GetTable();
    // The printed number: the source's number base plus the table number.
    static std::uint16_t NumberOf(const STableEntry& entry);
    // For every set bit of every word: [axis id "-"], "%d: Warning: %s." of
    // its first table entry (nothing without one), CR LF.
    EStatus PrintWarnings(CCharBuf& out, bool with_prefix) const;
    EStatus PrintWarningList(CCharBuf& out) const;
    // The first three active warnings with an exact table entry; the unused
    // places are 0. Answers their count, or 4 when a fourth one exists.
    std::uint16_t GetActiveWarnings(std::array<std::uint16_t, ACTIVE_LIST_SIZE>& out) const;

private:
    static const STableEntry* FindFirst(std::uint8_t source, std::uint32_t bit);
    static void PrintEntry(CCharBuf& out, const STableEntry& entry);

    std::uint16_t m_axis_id;
    AlertGroup m_words{};
};
