// A user-scaled view of one feedback channel's position: a ratio of user
// units (PIN) to position counts (POUT), a direction, an offset and a unit
// label, with the FB#.SCALED.* keywords of the channel.
#pragma once

#include <array>
#include <cstdint>

#include "EStatus.h"

class CCommandList;

class CScaledFeedback
{
public:
    enum Direction : std::uint8_t
    {
        POSITIVE = 0,
        NEGATIVE = 1,
    };

    static constexpr std::uint32_t DEFAULT_PIN = 360;
    static constexpr std::uint64_t DEFAULT_POUT = 1ULL << 32;
    static constexpr std::size_t LABEL_SIZE = 17;
    static constexpr std::size_t UNITS_SIZE = 20;
    static constexpr std::int64_t OFFSET_LIMIT = 1LL << 53;

    // `position` is the channel's 64-bit position (not owned).
    CScaledFeedback(std::uint16_t channel_id, const std::int64_t* position);

    // The seven keywords of the channel's instance; runs at keyword registration.
    void RegisterCommands(CCommandList& list);

    // direction x position + offset, in counts.
    std::int64_t GetScaledPosition() const;
    std::uint32_t GetPin() const { return m_pin; }
    // A ratio change holds the offset at the new offset limits, so that the
    // offset and the view stay within what the ratio can show.
    void SetPin(std::uint32_t pin);
    std::uint64_t GetPout() const { return m_pout; }
    void SetPout(std::uint64_t pout);
    Direction GetDirection() const { return m_direction == -1 ? NEGATIVE : POSITIVE; }
    // 1 sets direction -1, any other value +1. The offset stays.
    void SetDirection(Direction direction) { m_direction = direction == NEGATIVE ? -1 : 1; }
    std::int64_t GetOffset() const { return m_offset; }
    void SetOffset(std::int64_t offset) { m_offset = offset; }
    const char* GetLabel() const { return m_label.data(); }
    // At most 16 characters (5 otherwise); sets the label and the units text.
    EStatus SetLabel(const char* label);
    const char* GetUnits() const { return m_units.data(); }
    // Makes the current scaled position read 0.
    void Zero() { m_offset = -(m_direction * *m_position); }

    // Counts to thousandths of a label unit and back; POUT (PIN) 0 passes the
    // value unchanged. A result past the 64-bit range is held at its end.
    std::int64_t ToUser(std::int64_t counts) const;
    std::int64_t ToInternal(std::int64_t user) const;
    double GetScaleFactor() const;
    // The offset limit in counts: 2^53 unless POUT < PIN, then (2^53 / PIN) x POUT.
    std::int64_t GetOffsetMaximum() const;
    std::int64_t GetOffsetMinimum() const { return -GetOffsetMaximum(); }

private:
    void HoldOffsetInLimits();

    std::uint16_t m_channel_id;
    const std::int64_t* m_position;
    std::uint32_t m_pin = DEFAULT_PIN;
    std::uint64_t m_pout = DEFAULT_POUT;
    std::int8_t m_direction = 1;
    std::int64_t m_offset = 0;
    std::array<char, LABEL_SIZE> m_label{};
    std::array<char, UNITS_SIZE> m_units{};
};
