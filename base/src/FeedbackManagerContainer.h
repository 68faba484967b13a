// The feedback manager's source table: for each axis, which channel feeds its
// current loop (IL), position loop (PL), velocity loop (VL) and electronic
// gearing (GEAR). At most 10 entries, stored inline; a full table refuses
// further entries silently.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class FeedbackManagerContainer
{
public:
    static constexpr std::size_t CAPACITY = 10;

    enum class ESource : std::uint8_t
    {
        Il,
        Pl,
        Vl,
        Gear
    };

    struct SEntry
    {
        std::uint16_t axis_id = 0;
        std::optional<std::uint16_t> il;
        std::optional<std::uint16_t> pl;
        std::optional<std::uint16_t> vl;
        std::optional<std::uint16_t> gear;

        std::optional<std::uint16_t>& Get(ESource source);
        const std::optional<std::uint16_t>& Get(ESource source) const;
        bool Holds(std::uint16_t feedback_id) const
        {
            return il == feedback_id || pl == feedback_id || vl == feedback_id || gear == feedback_id;
        }
    };

    // A new empty entry for the axis; logs "Axis %d has already been added"
    // when one exists. False when nothing was added.
    bool AddAxis(std::uint16_t axis_id);
    const SEntry* Find(std::uint16_t axis_id) const;
    // The source of the axis, no value without an entry.
    std::optional<std::uint16_t> GetSource(std::uint16_t axis_id, ESource source) const;
    // Stores the channel as the axis's source; without an entry logs the
    // entry-missing message of that source and returns false.
    bool SetSource(std::uint16_t axis_id, ESource source, std::uint16_t feedback_id);
    // Puts back what the source held before a refused connect.
    void RestoreSource(std::uint16_t axis_id, ESource source, std::optional<std::uint16_t> previous);
    // Clears the gearing source; without an entry logs and returns false.
    bool ClearGearSource(std::uint16_t axis_id);
    void Clear() { m_count = 0; }
    std::size_t GetCount() const { return m_count; }

private:
    SEntry* FindEntry(std::uint16_t axis_id);

    std::array<SEntry, CAPACITY> m_entries{};
    std::size_t m_count = 0;
};
