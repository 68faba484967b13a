#include "CLogEntry.h"

#include <cstdio>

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
