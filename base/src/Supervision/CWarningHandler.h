// The warnings of one axis: a warning word per warning source (0 to 16) and
// the warning table entries it holds (number, source, mask, text), from which
// it prints its active warnings and the warning list and picks the first three
// active warning numbers. The drive's warning table joins with the
// supervision.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "EStatus.h"

class CCharBuf;

class CWarningHandler
{
public:
    static constexpr std::size_t SOURCE_COUNT = 17;
    static constexpr std::size_t ACTIVE_LIST_SIZE = 3;

    struct SWord
    {
        std::uint8_t source = 0;
        std::uint32_t bits = 0;
    };
    struct STableEntry
    {
        std::uint16_t number = 0;
        std::uint8_t source = 0;
        std::uint32_t mask = 0;
        const char* text = "";
    };
    // The 17 warning words that internal readers take.
    using AlertGroup = std::array<SWord, SOURCE_COUNT>;

    explicit CWarningHandler(std::uint16_t axis_id) : m_axis_id(axis_id)
    {
        for (std::size_t i = 0; i < SOURCE_COUNT; ++i) {
            m_words[i] = {static_cast<std::uint8_t>(i), 0};
        }
    }

    std::uint16_t GetAxisId() const { return m_axis_id; }
    AlertGroup& Words() { return m_words; }
    void ClearSource(std::uint8_t source)
    {
        if (source < SOURCE_COUNT) {
            m_words[source].bits = 0;
        }
    }
    void SetWarningWord(std::uint8_t source, std::uint32_t word)
    {
        if (source < SOURCE_COUNT) {
            m_words[source].bits = word;
        }
    }
    bool HasWarnings() const;

    void AddTableEntry(const STableEntry& entry) { m_table.push_back(entry); }
    // The printed number: sources 10 to 14 (the feedback channels) add 100
    // times their channel number.
    static std::uint16_t NumberOf(const STableEntry& entry);
    // For every set bit of every word: [axis id "-"], "%d: Warning: %s." of
    // its first table entry (nothing without one), CR LF.
    EStatus PrintWarnings(CCharBuf& out, bool with_prefix) const;
    EStatus PrintWarningList(CCharBuf& out) const;
    // The first three active warnings with an exact table entry; the unused
    // places are 0. Answers their count, or 4 when a fourth one exists.
    std::uint16_t GetActiveWarnings(std::array<std::uint16_t, ACTIVE_LIST_SIZE>& out) const;

private:
    const STableEntry* FindFirst(std::uint8_t source, std::uint32_t bit) const;
    static void PrintEntry(CCharBuf& out, const STableEntry& entry);

    std::uint16_t m_axis_id;
    AlertGroup m_words{};
    std::vector<STableEntry> m_table;
};
