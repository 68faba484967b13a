#include "CFaultHandler.h"

#include "AssertException.h"
#include "CCharBuf.h"

namespace {

const char* ReactionText(std::uint32_t reaction)
{
    switch (reaction) {
    case CFaultHandler::REACTION_DISABLE: return "Disable";
    case CFaultHandler::REACTION_CONTROLLED_STOP: return "Controlled Stop";
    case CFaultHandler::REACTION_DYNAMIC_BRAKE: return "Dynamic Brake";
    default: return "None";
    }
}

}  // namespace

void CFaultHandler::AddTableEntry(std::uint8_t source, const STableEntry& entry)
{
    VRX_ASSERT_AT(source < SOURCE_COUNT, "base/src/Supervision/CFaultHandler", __LINE__);
    m_table[source].push_back(entry);
}

void CFaultHandler::SetNumberBase(std::uint8_t source, std::uint16_t base)
{
    VRX_ASSERT_AT(source < SOURCE_COUNT, "base/src/Supervision/CFaultHandler", __LINE__);
    m_number_base[source] = base;
}

std::array<CFaultHandler::SEntry, CFaultHandler::SOURCE_COUNT> CFaultHandler::CopyLatchedFaults()
{
    vrx::CMutexLock lock(m_mutex);
    return m_latched;
}

EStatus CFaultHandler::SetFaultReaction(std::uint8_t source, std::uint32_t mask, std::uint32_t reaction)
{
    for (SReaction& entry : m_reactions) {
        if (entry.source == source && entry.mask == mask) {
            entry.reaction = reaction;
            return STATUS_SUCCESS;
        }
    }
    return 2;
}

EStatus CFaultHandler::PrintFaults(CCharBuf& out, bool with_prefix)
{
    std::array<SEntry, SOURCE_COUNT> latched;
    {
        vrx::CMutexLock lock(m_mutex);
        latched = m_latched;
    }
    for (const SEntry& slot : latched) {
        if (slot.bits == 0 || slot.source >= SOURCE_COUNT) {
            continue;
        }
        for (const STableEntry& entry : m_table[slot.source]) {
            if ((entry.mask & slot.bits) == 0) {
                continue;
            }
            if (with_prefix) {
                out << static_cast<std::uint32_t>(m_axis_id) << "-";
            }
            out << static_cast<std::uint32_t>(m_number_base[slot.source] + entry.number) << ": " << entry.text
                << "\r\n";
        }
    }
    return STATUS_SUCCESS;
}

EStatus CFaultHandler::PrintFaultList(CCharBuf& out)
{
    for (std::size_t source = 0; source < SOURCE_COUNT; ++source) {
        for (std::uint32_t bit = 0; bit < 32; ++bit) {
            for (const STableEntry& entry : m_table[source]) {
                if ((entry.mask & (1U << bit)) != 0) {
                    out << static_cast<std::uint32_t>(m_number_base[source] + entry.number) << ": " << entry.text
                        << "\r\n";
                }
            }
        }
    }
    return STATUS_SUCCESS;
}

EStatus CFaultHandler::PrintFaultActions(CCharBuf& out)
{
    for (std::size_t source = 0; source < SOURCE_COUNT; ++source) {
        for (const STableEntry& entry : m_table[source]) {
            out << static_cast<std::uint32_t>(m_number_base[source] + entry.number) << ": "
                << ReactionText(entry.reaction) << "\r\n";
        }
    }
    return STATUS_SUCCESS;
}
