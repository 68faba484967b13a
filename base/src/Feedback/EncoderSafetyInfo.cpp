#include "Feedback/EncoderSafetyInfo.h"

#include <cstring>

namespace {
constexpr EStatus STATUS_INVALID = 3;
constexpr EStatus STATUS_BUFFER_OVERFLOW = 34;
constexpr EStatus STATUS_ACCESS_DENIED = 52;
}  // namespace

EStatus EncoderSafetyInfo::ReadBlock(std::uint8_t* destination, std::uint32_t offset, std::uint32_t length) const
{
    if (state != STATE_COMPLETE) {
        return STATUS_ACCESS_DENIED;
    }
    if (destination == nullptr) {
        return STATUS_INVALID;
    }
    if (static_cast<std::uint64_t>(offset) + length > BLOCK_SIZE) {
        return STATUS_BUFFER_OVERFLOW;
    }
    std::memcpy(destination, data.data() + offset, length);
    return 0;
}
