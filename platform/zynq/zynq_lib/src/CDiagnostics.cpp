#include "CDiagnostics.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>

#include "CActionCommand.h"
#include "CCommandList.h"
#include "CFlashDriver.h"
#include "CLogPublisherThreadOffline.h"
#include "ConsolePrintf.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "Log.h"

namespace {

constexpr const char* SERVICE_WATCHDOG = "CService Watchdog";
constexpr const char* SYSTEM_ERROR_PREFIX = "Unexpected system error: Please contact Halvestrom. ";

std::atomic<CDiagnostics*> g_diagnostics{nullptr};
std::mutex g_errors_mutex;
std::deque<CDiagnostics::SSystemError> g_errors;

}  // namespace

CDiagnostics::CDiagnostics(CFlashDriver* flash) : m_flash(flash)
{
    ResetCrashText();
}

CDiagnostics* CDiagnostics::GetGlobal()
{
    return g_diagnostics.load();
}

void CDiagnostics::SetGlobal(CDiagnostics* diagnostics)
{
    g_diagnostics.store(diagnostics);
}

void CDiagnostics::ResetCrashText()
{
    std::snprintf(m_crash_text, sizeof(m_crash_text), "%s", NO_CRASH_TEXT);
    m_crash_dump_size = 0;
}

void CDiagnostics::SetStatusText(const char* format, EStatus status)
{
    std::snprintf(m_status_text, sizeof(m_status_text), format, static_cast<int>(status));
}

void CDiagnostics::PrintCrashDump()
{
    m_last_status = 0;
    m_status_text[0] = '\0';
    ResetCrashText();
    if (m_flash == nullptr) {
        return;
    }
    std::unique_ptr<IFile> file = IFileFactory::CreateFile(*m_flash, CRASH_FILE_NAME);
    if (!file) {
        return;
    }
    if (file->Exists() != 0) {
        return;  // the crash text already says there is none
    }
    EStatus status = file->Open(IFile::ModeRead, false);
    if (status != 0) {
        m_last_status = status;
        SetStatusText("\r\n Crashdump sector open failure. Status: %d\r\n", status);
        return;
    }
    std::uint32_t size = 0;
    status = file->GetSize(size);
    if (status != 0) {
        m_last_status = status;
        SetStatusText("\r\n Crashdump GetSize failure. Status: %d\r\n", status);
        file->Close(false);
        return;
    }
    if (size > CRASH_TEXT_SIZE) {
        m_last_status = 0;
        SetStatusText("\r\n Error - Crashdump will not fit into local buffer Status: %d\r\n", 0);
        file->Close(false);
        return;
    }
    status = file->Read(0, m_crash_text, size);
    if (status != 0) {
        m_last_status = status;
        SetStatusText("\r\n Crashdump Read failure. Status: %d\r\n", status);
        ResetCrashText();
    } else {
        m_crash_text[size] = '\0';
        m_crash_dump_size = size;
    }
    status = file->Close(false);
    if (status != 0) {
        m_last_status = status;
        SetStatusText("\r\n Crashdump Close failure. Status: %d\r\n", status);
    }
}

EStatus CDiagnostics::ClearCrashDump()
{
    if (m_flash == nullptr) {
        return CmdStatus::UnknownFault;
    }
    std::unique_ptr<IFile> file = IFileFactory::CreateFile(*m_flash, CRASH_FILE_NAME);
    if (!file) {
        return STATUS_NO_MEMORY;
    }
    if (file->Exists() != 0) {
        return 0;
    }
    const EStatus status = file->Delete();
    if (status != 0) {
        m_last_status = status;
        SetStatusText("\r\n Crashdump Delete failure. Status: %d\r\n", status);
        return status;
    }
    ResetCrashText();
    m_last_status = 0;
    return 0;
}

void CDiagnostics::RegisterCommands(CCommandList& list)
{
    list.RegisterCommand(CActionCommand::MakeSingleInstance(
        ID_CLEAR_CRASH_DUMP, "DRV.CLRCRASHDUMP", JoinFlags(0, 0x100),
        std::make_shared<CSimpleActionCommandData<CDiagnostics>>(this, &CDiagnostics::ClearCrashDump)));
}

void CDiagnostics::ReportSystemError(const char* source_file, std::int32_t line, const char* message)
{
    std::lock_guard<std::mutex> lock(g_errors_mutex);
    g_errors.push_back({source_file != nullptr ? source_file : "", line, message != nullptr ? message : ""});
}

std::size_t CDiagnostics::PendingSystemErrors()
{
    std::lock_guard<std::mutex> lock(g_errors_mutex);
    return g_errors.size();
}

void CDiagnostics::FlushSystemErrors()
{
    for (;;) {
        SSystemError report;
        {
            std::lock_guard<std::mutex> lock(g_errors_mutex);
            if (g_errors.empty()) {
                return;
            }
            report = std::move(g_errors.front());
            g_errors.pop_front();
        }
        const std::string message = SYSTEM_ERROR_PREFIX + report.message;
        CLogPublisherThreadOffline* publisher = CLogPublisherThreadOffline::GetGlobal();
        if (publisher != nullptr) {
            publisher->Log(static_cast<std::uint32_t>(report.line), report.source_file.c_str(), Log::Thread,
                           Log::Error, "%s", message.c_str());
        } else {
            const std::size_t slash = report.source_file.find_last_of('/');
            const char* name =
                report.source_file.c_str() + (slash == std::string::npos ? 0 : slash + 1);
            ConsolePrintf("%s:%d %s", name, static_cast<int>(report.line), message.c_str());
        }
    }
}

void CDiagnostics::ServiceWatchdogCrash()
{
    if (m_service_crash_flag == 0) {
        m_service_crash_flag = 1;
    }
    std::snprintf(m_service_crash_text, sizeof(m_service_crash_text), "%s", SERVICE_WATCHDOG);
    ConsolePrintf("Exception: %s", SERVICE_WATCHDOG);
    VRX_LOG_AT(883, CDiagnostics::SOURCE_PATH, Log::Thread, Log::Error, "%s", SERVICE_WATCHDOG);
}
