#include "Safety/CSmmFileDataHandler.h"

#include <fcntl.h>
#include <unistd.h>

#include "CmdStatus.h"
#include "Log.h"

namespace Safety {

CSmmFileDataHandler::CSmmFileDataHandler(const char* class_name, const Timing& timing, std::uint8_t size)
    : CDataHandler(class_name, timing, size)
{
}

CSmmFileDataHandler::~CSmmFileDataHandler()
{
    CSmmFileDataHandler::CloseFile();
}

EStatus CSmmFileDataHandler::StartDownload(const char* file_name)
{
    const char* name = file_name != nullptr ? file_name : "";
    {
        vrx::CMutexLock guard(m_download_lock);
        if (m_download_in_progress.load(std::memory_order_relaxed)) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "A download is already in progress. Cannot download %s",
                    name);
            OnTransferEnd();
            return CmdStatus::ProcessActive;
        }
        m_download_in_progress.store(true, std::memory_order_relaxed);
    }
    EStatus status = OpenFile(name);
    if (status != STATUS_SUCCESS) {
        m_download_in_progress.store(false, std::memory_order_relaxed);
        OnTransferEnd();
        return status;
    }
    status = StartTransfer();
    if (status != STATUS_SUCCESS) {
        CloseFile();
        m_download_in_progress.store(false, std::memory_order_relaxed);
        OnTransferEnd();
        return status;
    }
    return STATUS_SUCCESS;
}

EStatus CSmmFileDataHandler::Transfer(CProgressNotifier* progress)
{
    EStatus status = SendBlocks(progress);
    CloseFile();
    if (status == STATUS_SUCCESS) {
        status = Finalize(progress);
    }
    OnTransferEnd();
    m_download_in_progress.store(false, std::memory_order_relaxed);
    return status;
}

int CSmmFileDataHandler::ReadBytes(std::uint8_t* buffer, std::uint8_t count)
{
    if (m_file < 0) {
        return -1;
    }
    return static_cast<int>(::read(m_file, buffer, count));
}

EStatus CSmmFileDataHandler::OpenFile(const char* file_name)
{
    CloseFile();
    const int probe = ::open(file_name, O_RDONLY | O_CLOEXEC);
    const off_t size = probe >= 0 ? ::lseek(probe, 0, SEEK_END) : -1;
    if (probe >= 0) {
        (void)::close(probe);
    }
    if (size < 0 || size > static_cast<off_t>(UINT32_MAX)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Cannot get the size of file %s", file_name);
        return CmdStatus::InvalidData;
    }
    if (size == 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "File is empty %s", file_name);
        return CmdStatus::InvalidData;
    }
    m_file_size = static_cast<std::uint32_t>(size);
    m_file = ::open(file_name, O_RDONLY | O_CLOEXEC);
    if (m_file < 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Unable to open file %s", file_name);
        return CmdStatus::AccessDenied;
    }
    return STATUS_SUCCESS;
}

void CSmmFileDataHandler::CloseFile()
{
    if (m_file >= 0) {
        (void)::close(m_file);
    }
    m_file = -1;
}

}  // namespace Safety
