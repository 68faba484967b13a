// Base of the publishers that take formatted calls from thread context: the
// source line, the caller's source file, the source, the level and a printf
// format with its arguments.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "CLogPublisher.h"

class CLogPublisherThread : public CLogPublisher
{
public:
    using CLogPublisher::CLogPublisher;

    virtual void Log(std::uint32_t line, const char* path, std::uint8_t source, std::uint8_t level,
                     const char* format, ...) __attribute__((format(printf, 6, 7)));
    virtual void LogV(std::uint32_t line, const char* path, std::uint8_t source, std::uint8_t level,
                      const char* format, va_list args) __attribute__((format(printf, 6, 0))) = 0;
};
