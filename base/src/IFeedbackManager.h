// The drive's position-feedback channels and the source table of the axes,
// as the base components read them: the connectors, capture, compare, the
// emulated encoder output and the action table. The drive's feedback manager
// implements it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

class IPositionFeedback;

class IFeedbackManager
{
public:
    virtual ~IFeedbackManager() = default;
    // The channel registered under a number; null when there is none.
    virtual IPositionFeedback* FindFeedback(std::uint16_t id) const = 0;
    // 0 first when asked for, then every registered channel in table order.
    virtual std::vector<std::uint8_t> GetFeedbackIds(bool with_none) const = 0;
    // The position-loop source of an axis; none while it has no channel.
    virtual std::optional<std::uint16_t> GetPLSource(std::uint16_t axis_id) const = 0;
    virtual bool IsFeedbackUsedByEnabledAxis(std::uint16_t id) const = 0;
};
