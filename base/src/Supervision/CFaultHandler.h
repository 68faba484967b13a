// The faults of one axis: the 17 active and 17 latched entries {source, fault
// word}, the reactions of (source, bit) pairs and the fault table entries it
// holds (number, text and reaction per source and mask), from which it prints
// its active faults and the fault and fault-action lists. The drive's fault
// tables and the fault keywords join with the supervision.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "CMutex.h"
#include "EStatus.h"

class CCharBuf;
class CCommandList;
class CHwInterface;

class CFaultHandler
{
public:
    static constexpr std::size_t SOURCE_COUNT = 17;
    // Reactions of a fault bit.
    static constexpr std::uint32_t REACTION_NONE = 0;
    static constexpr std::uint32_t REACTION_DISABLE = 4;
    static constexpr std::uint32_t REACTION_DYNAMIC_BRAKE = 8;
    static constexpr std::uint32_t REACTION_CONTROLLED_STOP = 16;

    struct SEntry
    {
        std::uint8_t source = 0;
        std::uint32_t bits = 0;
    };

    // One entry of a source's fault table.
    struct STableEntry
    {
        std::uint32_t mask = 0;
        std::uint16_t number = 0;
        const char* text = "";
        std::uint32_t reaction = REACTION_NONE;
    };

    CFaultHandler(std::uint16_t axis_id, CHwInterface& hw) : m_axis_id(axis_id), m_hw(hw) {}

    // The fault keywords (none yet; they join with the supervision).
    void RegisterCommands(CCommandList& /*list*/) {}

    // Table entries of a source (0 to 16) and the number base added to their
    // numbers.
    void AddTableEntry(std::uint8_t source, const STableEntry& entry);
    void SetNumberBase(std::uint8_t source, std::uint16_t base);
    // One line per table entry of an active source whose mask meets its
    // word: [axis id "-"] number ": " text CR LF.
    EStatus PrintFaults(CCharBuf& out, bool with_prefix);
    // Every entry, by source and then bit 0 to 31: number ": " text CR LF.
    EStatus PrintFaultList(CCharBuf& out);
    // Every entry in table order: number ": " reaction text CR LF.
    EStatus PrintFaultActions(CCharBuf& out);
    // The latched fault words in slot order (under the mutex).
    std::array<SEntry, SOURCE_COUNT> CopyLatchedFaults();
    // 0 when the (source, mask) pair has a reaction entry, else 2.
    EStatus SetFaultReaction(std::uint8_t source, std::uint32_t mask, std::uint32_t reaction);

    vrx::CMutex& GetMutex() { return m_mutex; }
    std::array<SEntry, SOURCE_COUNT>& ActiveFaults() { return m_active; }
    std::array<SEntry, SOURCE_COUNT>& LatchedFaults() { return m_latched; }
    void ClearTables()
    {
        m_active = {};
        m_latched = {};
    }

    void SetReaction(std::uint8_t source, std::uint32_t mask, std::uint32_t reaction)
    {
        for (SReaction& entry : m_reactions) {
            if (entry.source == source && entry.mask == mask) {
                entry.reaction = reaction;
                return;
            }
        }
        m_reactions.push_back({source, mask, reaction});
    }
    std::uint32_t GetReaction(std::uint8_t source, std::uint32_t mask) const
    {
        for (const SReaction& entry : m_reactions) {
            if (entry.source == source && entry.mask == mask) {
                return entry.reaction;
            }
        }
        return REACTION_NONE;
    }

    // Records the bits of a source (1 to 16) and answers the OR of the
    // reactions of the newly set bits.
    std::uint32_t SetFaultBits(std::uint8_t source, std::uint32_t bits)
    {
        if (source == 0 || source >= SOURCE_COUNT) {
            return REACTION_NONE;
        }
        vrx::CMutexLock lock(m_mutex);
        const std::uint32_t added = bits & ~m_active[source].bits;
        m_active[source] = {source, m_active[source].bits | bits};
        m_latched[source] = m_active[source];
        std::uint32_t reaction = REACTION_NONE;
        for (const SReaction& entry : m_reactions) {
            if (entry.source == source && (entry.mask & added) != 0) {
                reaction |= entry.reaction;
            }
        }
        return reaction;
    }

    bool AnyFaultActive() const
    {
        for (const SEntry& entry : m_active) {
            if (entry.bits != 0) {
                return true;
            }
        }
        return false;
    }

    // Fills the drive's fault-number-to-text table from the sources' static
    // fault tables (they join with the supervision).
    static void FillFaultTextTable() {}

private:
    struct SReaction
    {
        std::uint8_t source;
        std::uint32_t mask;
        std::uint32_t reaction;
    };

    std::uint16_t m_axis_id;
    [[maybe_unused]] CHwInterface& m_hw;
    vrx::CMutex m_mutex;
    std::array<SEntry, SOURCE_COUNT> m_active{};
    std::array<SEntry, SOURCE_COUNT> m_latched{};
    std::vector<SReaction> m_reactions;
    std::array<std::vector<STableEntry>, SOURCE_COUNT> m_table;
    std::array<std::uint16_t, SOURCE_COUNT> m_number_base{};

public:
    std::uint16_t GetAxisId() const { return m_axis_id; }
};
