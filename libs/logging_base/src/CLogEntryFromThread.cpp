#include "CLogEntryFromThread.h"

#include "Checksums.h"
#include "Log.h"

namespace {

void CopyText(char* target, std::size_t capacity, const char* text, std::size_t length)
{
    std::size_t i = 0;
    if (text != nullptr) {
        for (; i < length && i + 1 < capacity && text[i] != '\0'; ++i) {
            target[i] = text[i];
        }
    }
    target[i] = '\0';
}

}  // namespace

void CLogEntryFromThread::SetMessage(const char* text, std::size_t length)
{
    CopyText(m_message, MESSAGE_SIZE, text, length);
}

void CLogEntryFromThread::SetPath(const char* text, std::size_t length)
{
    CopyText(m_path, PATH_SIZE, text, length);
}

bool CLogEntryFromThread::Deserialize(const std::uint8_t* bytes, std::size_t available)
{
    if (bytes == nullptr || available <= 20) {
        return false;
    }
    const std::size_t length = bytes[1];
    if (length > available || length < 21 || bytes[0] != RECORD_MARKER || bytes[length - 1] != 0) {
        return false;
    }
    const std::uint16_t stored = static_cast<std::uint16_t>(bytes[length - 3] | (bytes[length - 2] << 8));
    if (Fletcher16(bytes, length - 3, 0) != stored) {
        return false;
    }
    std::uint64_t stamp = 0;
    for (int b = 7; b >= 0; --b) {
        stamp = (stamp << 8) | bytes[2 + b];
    }
    SetTimeStamp(stamp);
    const std::uint8_t source_level = bytes[10];
    if (source_level < 0x50) {
        SetSource(static_cast<std::uint8_t>(source_level >> 4));
    } else {
        VRX_LOG_AT(109, "CLogEntryFromThread", Log::Thread, Log::Error, "Source is invalid (%d)", source_level / 16);
    }
    if ((source_level & 0x0F) < Log::LEVEL_COUNT) {
        SetLevel(static_cast<std::uint8_t>(source_level & 0x0F));
    } else {
        VRX_LOG_AT(118, "CLogEntryFromThread", Log::Thread, Log::Error, "Level is invalid (%d)", source_level & 0x0F);
    }
    SetLine(static_cast<std::uint32_t>(bytes[11]) | static_cast<std::uint32_t>(bytes[12]) << 8 |
            static_cast<std::uint32_t>(bytes[13]) << 16 | static_cast<std::uint32_t>(bytes[14]) << 24);
    const std::size_t p = bytes[15];
    if (p + 15 >= length - 3 || p >= RECORD_PATH_LIMIT) {
        return false;
    }
    SetPath(reinterpret_cast<const char*>(bytes + 16), p);
    SetMessage(reinterpret_cast<const char*>(bytes + 16 + p), length - p - 19);
    return true;
}
