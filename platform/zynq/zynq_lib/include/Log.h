// The log vocabulary and the calling rule every component follows: a call is
// made only when the global thread publisher exists and has the source enabled.
// Every floor logs, the keyword framework too, so the calls go to a sink that
// the logging library's global thread publisher installs
// (CLogPublisherThreadOffline::SetGlobal).
#pragma once

#include <cstdarg>
#include <cstdint>

namespace Log {

enum ELevel : std::uint8_t
{
    Critical = 0,
    Error = 1,
    Warning = 2,
    Boot = 3,
    Info = 4,
    Debug = 5
};

enum ESource : std::uint8_t
{
    ISR = 0,
    Thread = 1,
    SafetyDevice = 2,
    Fieldbus = 3
};

// Levels 0 to LEVEL_COUNT - 1 are valid.
inline constexpr std::uint8_t LEVEL_COUNT = 6;
// In reader filters this source value stands for every source.
inline constexpr std::uint8_t ANY_SOURCE = 4;

// The bit of a source in the publishers' source masks.
constexpr std::uint32_t SourceBit(std::uint8_t source) { return source < 32 ? (1u << source) : 0u; }

// "Critical" ... "Debug"; "unknown" for any other value.
const char* LevelName(std::uint8_t level);
// "ISR", "Thread", "SafetyDevice", "Fieldbus"; "unknown" for any other value.
const char* SourceName(std::uint8_t source);

// Where IsEnabled and Write hand their calls.
class ISink
{
public:
    // True when the source's bit is in the enabled source mask.
    virtual bool IsSourceEnabled(std::uint8_t source) const = 0;
    virtual void WriteV(std::uint32_t line, const char* path, std::uint8_t source, std::uint8_t level,
                        const char* format, va_list args) __attribute__((format(printf, 6, 0))) = 0;

protected:
    ~ISink() = default;
};

// Installs the sink (null: none); the owner removes it before it is gone.
void SetSink(ISink* sink);

// True when the global thread publisher exists and its enabled source mask
// has the bit of the source.
bool IsEnabled(std::uint8_t source);

// Hands one call to the global thread publisher (nothing when there is none).
void Write(std::uint32_t line, const char* path, std::uint8_t source, std::uint8_t level, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

}  // namespace Log

// Logs through the global publisher; the arguments are evaluated only when the
// source is enabled. `path` is the source path text shown in the line.
#define VRX_LOG(path, source, level, ...)                                     \
    do {                                                                      \
        if (::Log::IsEnabled(source)) {                                       \
            ::Log::Write(__LINE__, (path), (source), (level), __VA_ARGS__);   \
        }                                                                     \
    } while (0)

// The same with an explicit line, where the line number is part of the text.
#define VRX_LOG_AT(line, path, source, level, ...)                            \
    do {                                                                      \
        if (::Log::IsEnabled(source)) {                                       \
            ::Log::Write((line), (path), (source), (level), __VA_ARGS__);     \
        }                                                                     \
    } while (0)
