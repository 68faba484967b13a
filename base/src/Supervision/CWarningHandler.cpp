#include "CWarningHandler.h"

#include "CCharBuf.h"

namespace {
constexpr std::uint8_t FEEDBACK_SOURCE_FIRST = 10;
constexpr std::uint8_t FEEDBACK_SOURCE_LAST = 14;
constexpr std::uint16_t FEEDBACK_NUMBER_STEP = 100;
}  // namespace

bool CWarningHandler::HasWarnings() const
{
    for (const SWord& word : m_words) {
        if (word.bits != 0) {
            return true;
        }
    }
    return false;
}

std::uint16_t CWarningHandler::NumberOf(const STableEntry& entry)
{
    if (entry.source >= FEEDBACK_SOURCE_FIRST && entry.source <= FEEDBACK_SOURCE_LAST) {
        return static_cast<std::uint16_t>(entry.number +
                                          FEEDBACK_NUMBER_STEP * (entry.source - FEEDBACK_SOURCE_FIRST + 1U));
    }
    return entry.number;
}

const CWarningHandler::STableEntry* CWarningHandler::FindFirst(std::uint8_t source, std::uint32_t bit) const
{
    for (const STableEntry& entry : m_table) {
        if (entry.source == source && (entry.mask & bit) != 0) {
            return &entry;
        }
    }
    return nullptr;
}

void CWarningHandler::PrintEntry(CCharBuf& out, const STableEntry& entry)
{
    out << static_cast<std::uint32_t>(NumberOf(entry)) << ": Warning: " << entry.text << ".";
}

EStatus CWarningHandler::PrintWarnings(CCharBuf& out, bool with_prefix) const
{
    for (const SWord& word : m_words) {
        for (std::uint32_t bit = 0; bit < 32; ++bit) {
            const std::uint32_t mask = 1U << bit;
            if ((word.bits & mask) == 0) {
                continue;
            }
            if (with_prefix) {
                out << static_cast<std::uint32_t>(m_axis_id) << "-";
            }
            if (const STableEntry* entry = FindFirst(word.source, mask)) {
                PrintEntry(out, *entry);
            }
            out << "\r\n";
        }
    }
    return STATUS_SUCCESS;
}

EStatus CWarningHandler::PrintWarningList(CCharBuf& out) const
{
    for (const STableEntry& listed : m_table) {
        for (std::uint32_t bit = 0; bit < 32; ++bit) {
            const std::uint32_t mask = 1U << bit;
            if ((listed.mask & mask) == 0) {
                continue;
            }
            if (const STableEntry* entry = FindFirst(listed.source, mask)) {
                PrintEntry(out, *entry);
                out << "\r\n";
            }
        }
    }
    return STATUS_SUCCESS;
}

std::uint16_t CWarningHandler::GetActiveWarnings(std::array<std::uint16_t, ACTIVE_LIST_SIZE>& out) const
{
    std::uint16_t count = 0;
    for (const SWord& word : m_words) {
        for (std::uint32_t bit = 0; bit < 32; ++bit) {
            const std::uint32_t mask = 1U << bit;
            if ((word.bits & mask) == 0) {
                continue;
            }
            for (const STableEntry& entry : m_table) {
                if (entry.source == word.source && entry.mask == mask) {
                    if (count == ACTIVE_LIST_SIZE) {
                        return ACTIVE_LIST_SIZE + 1;
                    }
                    out[count++] = NumberOf(entry);
                    break;
                }
            }
        }
    }
    for (std::size_t i = count; i < ACTIVE_LIST_SIZE; ++i) {
        out[i] = 0;
    }
    return count;
}
