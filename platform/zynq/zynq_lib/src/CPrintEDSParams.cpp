#include "CPrintEDSParams.h"

#include <algorithm>
#include <cstring>

#include "CCharBuf.h"
#include "ParameterFileTypes.h"
#include "PrintTypedValue.h"

namespace {


const char* const TYPE_NAMES[] = {"String", "Mac Address", "S8",  "S16",      "S32",   "S64",   "U8",
                                  "U16",    "U32",         "U64", "FixShift", "Float", "Double"};

// The printer also splits records of unknown type, one byte an element.
std::uint16_t PrintElementSize(std::uint8_t type)
{
    const std::uint8_t size = ParamType::ElementSize(type);
    return size != 0 ? size : 1;
}

}  // namespace

const char* CPrintEDSParams::TypeName(std::uint8_t type)
{
    return type <= ParamType::Last ? TYPE_NAMES[type] : "Unknown";
}

EStatus CPrintEDSParams::SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                                       const std::uint8_t* data)
{
    m_reply << (name != nullptr ? name : "") << " (" << TypeName(type) << ")";
    if (type == ParamType::String) {
        const EStatus status = PrintTexts(reinterpret_cast<const char*>(data), data != nullptr ? byte_count : 0);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    } else {
        const std::uint16_t size = PrintElementSize(type);
        const std::uint16_t count = static_cast<std::uint16_t>(byte_count / size);
        const std::uint16_t available = data != nullptr ? byte_count : 0;
        if (count < 2) {
            m_reply << ": ";
            PrintValue(type, data, available);
        } else {
            m_reply << " (Length " << count << "):\r\n  ";
            for (std::uint16_t i = 0; i < count; ++i) {
                if (i != 0) {
                    m_reply << ", ";
                }
                PrintValue(type, data + std::size_t{i} * size, size);
            }
        }
    }
    m_reply << "\r\n";
    return STATUS_SUCCESS;
}

EStatus CPrintEDSParams::PrintTexts(const char* data, std::uint16_t byte_count)
{
    const std::size_t first = data != nullptr ? strnlen(data, byte_count) : 0;
    if (data == nullptr || first >= byte_count) {
        return CmdStatus::InvalidData;
    }
    if (first + 1 == byte_count) {
        m_reply << ": " << data;
        return STATUS_SUCCESS;
    }
    std::size_t total = 0;
    std::uint16_t texts = 0;
    while (total < byte_count) {
        const std::size_t length = strnlen(data + total, byte_count - total);
        total += length + 1;
        ++texts;
    }
    if (total != byte_count) {
        return CmdStatus::InvalidData;
    }
    m_reply << " (Length " << texts << "):\r\n  ";
    for (std::size_t position = 0; position < byte_count; position += std::strlen(data + position) + 1) {
        if (position != 0) {
            m_reply << ", ";
        }
        m_reply << (data + position);
    }
    return STATUS_SUCCESS;
}

// The value bytes are copied into a zeroed element first: a record shorter
// than its type is printed from the bytes it has, never from beyond them.
void CPrintEDSParams::PrintValue(std::uint8_t type, const std::uint8_t* data, std::uint16_t available)
{
    std::uint8_t element[8] = {};
    if (data != nullptr) {
        std::memcpy(element, data, std::min<std::size_t>(available, sizeof(element)));
    }
    PrintTypedValue(type, element, m_reply);
}
