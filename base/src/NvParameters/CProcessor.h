// Applies a text parameter file (a listing as DRV.NVLIST prints it) line by
// line as keyword commands through the interpreter. The first failing line
// stops the file; the lines before it stay applied. Runs on the caller's
// thread (the service thread for the SD card keywords).
#pragma once

#include <cstdint>
#include <string>

#include "CService.h"
#include "EStatus.h"

namespace NvParameters {

class CFileParser;

class CProcessor
{
public:
    explicit CProcessor(CService& service) : m_service(service) {}

    // 0 when every line applied; else the status of the first failing line
    // (124 for a last line without line feed).
    EStatus Process(CFileParser& parser);
    // The line applied last (the failing one after a failure).
    const std::string& GetLastLine() const { return m_context.line; }

private:
    EStatus ApplyLine(const char* line);

    CService& m_service;
    std::uint16_t m_instance = 1;
    CService::CommandContext m_context;
};

}  // namespace NvParameters
