#include "Feedback/EncoderSafetyInfo.h"

#include <cstring>

namespace {
}  // namespace

EStatus EncoderSafetyInfo::ReadBlock(std::uint8_t* destination, std::uint32_t offset, std::uint32_t length) const
{
    if (state != STATE_COMPLETE) {
        return CmdStatus::AccessDenied;
    }
    if (destination == nullptr) {
        return CmdStatus::InvalidData;
    }
    if (static_cast<std::uint64_t>(offset) + length > BLOCK_SIZE) {
        return CmdStatus::BufferOverflow;
    }
    std::memcpy(destination, data.data() + offset, length);
    return 0;
}

namespace {
void PutText(std::uint8_t* field, std::size_t size, std::string_view text)
{
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size() < size ? text.size() : size - 1);
}
}  // namespace

void EncoderSafetyInfo::SetIdentity(std::uint8_t singleturn_bits, std::uint8_t multiturn_bits,
                                    std::string_view type_name, std::string_view serial_number)
{
    static_assert(SERIAL_OFFSET + SERIAL_SIZE == IDENTITY_SIZE && TYPE_NAME_OFFSET + TYPE_NAME_SIZE == SERIAL_OFFSET);
    identity[0] = singleturn_bits;
    identity[1] = multiturn_bits;
    PutText(identity.data() + TYPE_NAME_OFFSET, TYPE_NAME_SIZE, type_name);
    PutText(identity.data() + SERIAL_OFFSET, SERIAL_SIZE, serial_number);
    identity_valid = 1;
}

void EncoderSafetyInfo::Clear() { *this = EncoderSafetyInfo{}; }
