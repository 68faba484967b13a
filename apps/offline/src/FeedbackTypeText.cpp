#include "FeedbackTypeText.h"

#include <array>
#include <string_view>

namespace {

struct Entry
{
    std::string_view text;
    std::int16_t code;
};

constexpr std::array<Entry, 17> kSimulatedTypes = {{
    {"0", 0},   {"1", 1},   {"10", 10}, {"11", 11}, {"12", 12}, {"13", 13}, {"14", 14}, {"20", 20}, {"21", 21},
    {"30", 30}, {"31", 31}, {"34", 34}, {"36", 36}, {"40", 40}, {"41", 41}, {"45", 45}, {"46", 46},
}};

}  // namespace

FeedbackTypeResult FeedbackTypeFromText(const std::string& text)
{
    for (const auto& entry : kSimulatedTypes) {
        if (text == entry.text) {
            return {entry.code, true};
        }
    }
    return {};
}

bool IsSimulatedFeedbackType(std::int16_t type)
{
    for (const auto& entry : kSimulatedTypes) {
        if (type == entry.code) {
            return true;
        }
    }
    return false;
}
