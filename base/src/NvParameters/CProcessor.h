// Applies a text parameter file (a listing as DRV.NVLIST prints it) line by
// line as keyword commands through the interpreter. A failing line does not
// stop the file: every other line is still applied and the first failure is
// answered at the end. Only a refused DRV.NVVER line (a listing of another NV
// version) stops the file at once. Runs on the caller's thread (the service
// thread for the SD card keywords).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "CService.h"
#include "EStatus.h"

namespace NvParameters {

class CFileParser;

class CProcessor
{
public:
    // Told of every line that fails (status, the line); runs on the thread
    // that processes the file.
    using FailureObserver = std::function<void(EStatus, const std::string&)>;

    explicit CProcessor(CService& service) : m_service(service) {}

    void SetFailureObserver(FailureObserver observer) { m_failure_observer = std::move(observer); }

    // 0 when every line applied; else the status of the first failing line
    // (124 for a last line without line feed). While it runs the drive counts
    // as loading parameters (NvParameterActivity.h).
    EStatus Process(CFileParser& parser);

private:
    EStatus ProcessLines(CFileParser& parser);
    EStatus ApplyLine(const char* line, bool& version_line);

    CService& m_service;
    std::uint16_t m_instance = 1;
    CService::CommandContext m_context;
    FailureObserver m_failure_observer;
};

}  // namespace NvParameters
