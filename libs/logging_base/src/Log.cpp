#include "Log.h"

#include <atomic>
#include <cstdarg>

namespace Log {

namespace {

std::atomic<ISink*> g_log_sink{nullptr};

}  // namespace

void SetSink(ISink* sink)
{
    g_log_sink.store(sink);
}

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
    ISink* sink = g_log_sink.load();
    return sink != nullptr && sink->IsSourceEnabled(source);
}

void Write(std::uint32_t line, const char* path, std::uint8_t source, std::uint8_t level, const char* format, ...)
{
    ISink* sink = g_log_sink.load();
    if (sink == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    sink->WriteV(line, path, source, level, format, args);
    va_end(args);
}

}  // namespace Log
