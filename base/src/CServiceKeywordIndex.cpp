// The keyword index of the interpreter: the table of every keyword name sorted
// by its upper-case bytes and a hash index over it, so that a line finds its
// keyword whatever the case of the name.
#include "CService.h"

#include <algorithm>
#include <cstring>

#include "CCommand.h"
#include "CCommandList.h"
#include "CEmptyCommand.h"
#include "Utilities.h"

namespace {

// The hash of a name over its upper-case bytes, taken eight at a time (the
// last word padded with zeros), so that a lookup costs a few
// multiplications rather than one per character.
constexpr std::size_t HASH_WORD = sizeof(std::uint64_t);
constexpr std::uint64_t HASH_SEED = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t HASH_MULTIPLIER = 0xFF51AFD7ED558CCDULL;
constexpr std::uint32_t EMPTY_SLOT = 0xFFFFFFFFU;

// The eight bytes of `word` with the ASCII letters a-z in upper case, as
// UpperAscii does byte by byte. No byte carries into the next: the sums stay
// below 0x100 and only bytes from 'a' up lose 0x20.
std::uint64_t UpperWord(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t top_bits = ones * 0x80U;
    const std::uint64_t low_bits = word & (ones * 0x7FU);
    const std::uint64_t from_a = low_bits + ones * (0x80U - 'a');
    const std::uint64_t past_z = low_bits + ones * (0x80U - 'z' - 1U);
    const std::uint64_t lower = from_a & ~past_z & ~word & top_bits;
    return word - (lower >> 2);
}

// Copies the `length` bytes of `name` in upper case to `upper` (room for
// `length` rounded up to eight, the rest of the last word zeros) and returns
// their hash.
std::uint32_t UpperAndHash(const char* name, std::size_t length, char* upper)
{
    std::uint64_t hash = HASH_SEED;
    for (std::size_t at = 0; at < length; at += HASH_WORD) {
        std::uint64_t word = 0;
        if (length - at >= HASH_WORD) {
            std::memcpy(&word, name + at, HASH_WORD);
        } else {
            for (std::size_t i = 0; at + i < length; ++i) {
                word |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[at + i])) << (8 * i);
            }
        }
        word = UpperWord(word);
        std::memcpy(upper + at, &word, HASH_WORD);
        hash = (hash ^ word) * HASH_MULTIPLIER;
        hash = (hash << 31) | (hash >> 33);
    }
    hash ^= hash >> 33;
    hash *= HASH_MULTIPLIER;
    hash ^= hash >> 29;
    return static_cast<std::uint32_t>(hash);
}

std::uint32_t HashOf(std::string_view key)
{
    std::string upper(key.size() + HASH_WORD, '\0');
    return UpperAndHash(key.data(), key.size(), upper.data());
}

}  // namespace

void CService::AddKeyword(const char* name, std::uint16_t id, std::uint16_t instance, bool hidden)
{
    const char* text = name != nullptr ? name : "";
    m_table.push_back({text, id, instance, hidden, ToUpperAscii(text)});
}

void CService::GenerateKeywords()
{
    m_table.clear();
    if (m_commands != nullptr) {
        const CCommand* placeholder = CEmptyCommand::Instance();
        std::size_t places = m_aliases.size();
        for (std::uint16_t id = 0; id < CCommandList::ID_COUNT; ++id) {
            places += m_commands->InstancesOf(id).size();
        }
        m_table.reserve(places);
        for (std::uint16_t id = 0; id < CCommandList::ID_COUNT; ++id) {
            for (const CCommand* command : m_commands->InstancesOf(id)) {
                if (command == nullptr || command == placeholder) {
                    continue;
                }
                const char* name = command->GetName();
                if (name != nullptr && *name != '\0') {
                    AddKeyword(name, id, command->GetInstance(), false);
                }
            }
        }
    }
    for (const SKeywordEntry& alias : m_aliases) {
        AddKeyword(alias.name.c_str(), alias.id, alias.instance, alias.hidden);
    }
    // Sorted by the upper-case names as bytes, so that a lookup compares bytes
    // only and the names are found whatever their case.
    std::sort(m_table.begin(), m_table.end(),
              [](const SKeywordEntry& a, const SKeywordEntry& b) { return a.key < b.key; });
    BuildIndex();
}

std::size_t CService::SearchSorted(std::string_view key) const
{
    if (m_table.empty()) {
        return 0;
    }
    std::size_t low = 0;
    std::size_t high = m_table.size() - 1;
    while (low <= high) {
        const std::size_t middle = low + (high - low) / 2;
        const int order = std::string_view(m_table[middle].key).compare(key);
        if (order == 0) {
            return middle;
        }
        if (order < 0) {
            low = middle + 1;
        } else {
            if (middle == 0) {
                break;
            }
            high = middle - 1;
        }
    }
    return m_table.size();
}

void CService::BuildIndex()
{
    std::size_t slots = 16;
    while (slots < m_table.size() * 2) {
        slots *= 2;
    }
    m_index.assign(slots, SIndexSlot{EMPTY_SLOT, 0});
    const std::size_t mask = slots - 1;
    for (std::size_t i = 0; i < m_table.size(); ++i) {
        const std::string& key = m_table[i].key;
        if (i != 0 && key == m_table[i - 1].key) {
            continue;
        }
        // A name held twice resolves to the entry the sorted search finds.
        const std::size_t position = SearchSorted(key);
        const std::uint32_t hash = HashOf(key);
        std::size_t slot = hash & mask;
        while (m_index[slot].position != EMPTY_SLOT) {
            slot = (slot + 1) & mask;
        }
        m_index[slot] = SIndexSlot{static_cast<std::uint32_t>(position), hash};
    }
}

bool CService::FindKeyword(const char* name, std::uint16_t& id, std::uint16_t& instance) const
{
    if (name == nullptr || *name == '\0' || m_index.empty()) {
        return false;
    }
    // The probe is put in upper case and hashed a word at a time; longer
    // names are never found.
    const std::size_t length = strnlen(name, MAX_NAME_LENGTH + 1);
    if (length > MAX_NAME_LENGTH) {
        return false;
    }
    char upper[MAX_NAME_LENGTH + HASH_WORD];
    const std::uint32_t hash = UpperAndHash(name, length, upper);
    const std::size_t mask = m_index.size() - 1;
    for (std::size_t slot = hash & mask; m_index[slot].position != EMPTY_SLOT; slot = (slot + 1) & mask) {
        if (m_index[slot].hash != hash) {
            continue;
        }
        const SKeywordEntry& entry = m_table[m_index[slot].position];
        if (entry.key.size() == length && std::memcmp(entry.key.data(), upper, length) == 0) {
            id = entry.id;
            instance = entry.instance;
            return true;
        }
    }
    return false;
}

CCommand* CService::CommandOf(const SKeywordEntry& entry) const
{
    return m_commands->GetCommandInstance(entry.id, entry.instance);
}
