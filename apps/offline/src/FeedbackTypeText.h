// Conversion of a feedback type code text, as the offline protocol accepts
// it for the simulated encoders.
#pragma once

#include <cstdint>
#include <string>

struct FeedbackTypeResult
{
    std::int16_t type = 0;
    bool valid = false;
};

// Exactly one of the simulated codes' decimal texts; anything else is invalid.
FeedbackTypeResult FeedbackTypeFromText(const std::string& text);
// Whether the code is one of the simulated codes.
bool IsSimulatedFeedbackType(std::int16_t type);
