#include "Log.h"

#include <cstdarg>

#include "CLogPublisherThreadOffline.h"

namespace Log {

const char* LevelName(std::uint8_t level)
{
    static const char* const kNames[LEVEL_COUNT] = {"Critical", "Error", "Warning", "Boot", "Info", "Debug"};
    return level < LEVEL_COUNT ? kNames[level] : "unknown";
}

const char* SourceName(std::uint8_t source)
{
    static const char* const kNames[] = {"ISR", "Thread", "SafetyDevice", "Fieldbus"};
    return source < 4 ? kNames[source] : "unknown";
}

bool IsEnabled(std::uint8_t source)
{
    CLogPublisherThreadOffline* publisher = CLogPublisherThreadOffline::GetGlobal();
    return publisher != nullptr && (publisher->GetEnabledMask() & SourceBit(source)) != 0;
}

void Write(std::uint32_t line, const char* path, std::uint8_t source, std::uint8_t level, const char* format, ...)
{
    CLogPublisherThreadOffline* publisher = CLogPublisherThreadOffline::GetGlobal();
    if (publisher == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    publisher->LogV(line, path, source, level, format, args);
    va_end(args);
}

}  // namespace Log
