#include "CLogEntry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "AssertException.h"
#include "Checksums.h"

#include "FormatElapsedTime.h"
#include "Log.h"

void CLogEntry::Format(const CLogEntry& entry, char* out)
{
    const SElapsedTime t = FormatElapsedTime(entry.GetTimeStamp());
    if (entry.GetSource() == Log::SafetyDevice) {
        std::snprintf(out, TEXT_SIZE, " (%.2dd:%.2dh:%.2dm:%.2ds:%.3dms:%.3dus) %s\n", t.days, t.hours, t.minutes,
                      t.seconds, t.milliseconds, t.microseconds, entry.GetMessage());
    } else {
        std::snprintf(out, TEXT_SIZE, " (%.2dd:%.2dh:%.2dm:%.2ds:%.3dms:%.3dus) (%s) (%s) %s:%d: %s\n", t.days,
                      t.hours, t.minutes, t.seconds, t.milliseconds, t.microseconds,
                      Log::SourceName(entry.GetSource()), Log::LevelName(entry.GetLevel()), entry.GetPath(),
                      static_cast<int>(entry.GetLine()), entry.GetMessage());
    }
    out[TEXT_SIZE - 1] = '\0';
}

bool CLogEntry::Serialize(const CLogEntry& entry, std::uint8_t* out, std::size_t& length)
{
    VRX_ASSERT_AT(entry.GetSource() <= Log::ANY_SOURCE, "CLogEntry", 34);
    VRX_ASSERT_AT(entry.GetLevel() < Log::LEVEL_COUNT, "CLogEntry", 35);
    const char* path = entry.GetPath() != nullptr ? entry.GetPath() : "";
    const char* message = entry.GetMessage() != nullptr ? entry.GetMessage() : "";
    const std::size_t p = strnlen(path, RECORD_PATH_LIMIT);
    // The length byte holds at most 255: a long path leaves less room for the
    // message, which is cut so the record stays valid.
    const std::size_t m = std::min(strnlen(message, RECORD_MESSAGE_LIMIT), RECORD_MAX_LENGTH - RECORD_OVERHEAD - p);

    std::size_t i = 0;
    out[i++] = RECORD_MARKER;
    out[i++] = 0;  // length, set below
    const std::uint64_t stamp = entry.GetTimeStamp();
    for (int b = 0; b < 8; ++b) {
        out[i++] = static_cast<std::uint8_t>(stamp >> (8 * b));
    }
    out[i++] = static_cast<std::uint8_t>((entry.GetSource() << 4) | (entry.GetLevel() & 0x0F));
    const std::uint32_t line = entry.GetLine();
    for (int b = 0; b < 4; ++b) {
        out[i++] = static_cast<std::uint8_t>(line >> (8 * b));
    }
    out[i++] = static_cast<std::uint8_t>(p);
    std::memcpy(out + i, path, p);
    i += p;
    std::memcpy(out + i, message, m);
    i += m;
    out[1] = static_cast<std::uint8_t>(i + 3);
    const std::uint16_t sum = Fletcher16(out, i, 0);
    out[i++] = static_cast<std::uint8_t>(sum);
    out[i++] = static_cast<std::uint8_t>(sum >> 8);
    out[i++] = 0x00;
    length = i;
    return true;
}
