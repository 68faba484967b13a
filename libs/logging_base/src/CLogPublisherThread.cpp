#include "CLogPublisherThread.h"

void CLogPublisherThread::Log(std::uint32_t line, const char* path, std::uint8_t source, std::uint8_t level,
                              const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogV(line, path, source, level, format, args);
    va_end(args);
}
