#include "CFoeHandleFirmwareFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "AssertException.h"
#include "Log.h"
#include "Safety/CSafetyImageWriter.h"

namespace EtherCat {

namespace {
constexpr const char* TEXT_OPEN_FAILED = "Failed opening MFS file for %s (%d)";
constexpr const char* TEXT_INVALID_NAME = "Invalid file name '%s'";
constexpr const char* TEXT_DOWNLOAD_FAILED = "Failed downloading file: %d";
constexpr const char* FOE_HANDLE_FIRMWARE_FILE_TEXT_FINISHED = "Finished processing file %s";
constexpr const char* ERROR_INVALID_NAME = "Invalid file name for internal file.";
constexpr const char* ERROR_WRITE = "Failed creating internal file.";
constexpr const char* ERROR_FLASH = "Failed loading file to flash.";
// Owner read and write only.
constexpr mode_t FILE_MODE = 0600;
}  // namespace

CFoeHandleFirmwareFile::CFoeHandleFirmwareFile(CImageLoader* loader) : m_loader(loader) {}

CFoeHandleFirmwareFile::~CFoeHandleFirmwareFile()
{
    Close();
    if (m_loader != nullptr && m_observer != nullptr) {
        m_loader->GetNameNotifier().RemoveObserver(m_observer);
        delete m_observer;
    }
}

void CFoeHandleFirmwareFile::AttachToLoader()
{
    if (m_loader == nullptr || m_observer != nullptr) {
        return;
    }
    auto* observer = new CImageLoader::CNameNotifier::CCustomisedObserver<CFoeHandleFirmwareFile>(
        *this, &CFoeHandleFirmwareFile::OnFileNotification);
    if (!m_loader->GetNameNotifier().AppendObserver(observer)) {
        delete observer;
        VRX_FAIL_AT(SOURCE_PATH, 22);
    }
    m_observer = observer;
}

std::uint32_t CFoeHandleFirmwareFile::Begin()
{
    m_restart = 1;
    m_file_name = FILE_NAME;
    // A file of an earlier download that was never closed goes first.
    Close();
    m_handle = ::open(m_file_name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, FILE_MODE);
    if (m_handle < 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_OPEN_FAILED, m_file_name.c_str(), m_handle);
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_INVALID_NAME, m_file_name.c_str());
        m_handle = -1;
        SetError(ERROR_INVALID_NAME, ERROR_INTERNAL_FILE);
        return 1;
    }
    return 0;
}

void CFoeHandleFirmwareFile::Write(const std::uint8_t* data, std::uint32_t length)
{
    std::uint32_t written = 0;
    while (m_handle >= 0 && written < length) {
        const ssize_t result = ::write(m_handle, data + written, length - written);
        if (result <= 0) {
            break;
        }
        written += static_cast<std::uint32_t>(result);
    }
    if (written < length) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_OPEN_FAILED, m_file_name.c_str(), m_handle);
        SetError(ERROR_WRITE, ERROR_INTERNAL_FILE);
    }
}

std::uint32_t CFoeHandleFirmwareFile::Finish()
{
    bool done = false;
    if (m_loader == nullptr) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_DOWNLOAD_FAILED, 0);
    } else if (const std::int32_t status = m_loader->ProcessFile(m_file_name.c_str()); status != 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_DOWNLOAD_FAILED, static_cast<int>(status));
    } else {
        done = m_loader->WaitForCompletion(DOWNLOAD_WAIT) && m_loader->GetPhase() == CImageLoader::Done;
        if (!done) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_DOWNLOAD_FAILED, 0);
        }
    }
    if (!done) {
        SetError(ERROR_FLASH, ERROR_PROCESSING_FAILED);
        return 1;
    }
    VRX_LOG(SOURCE_PATH, Log::Fieldbus, Log::Info, FOE_HANDLE_FIRMWARE_FILE_TEXT_FINISHED, m_file_name.c_str());
    return 0;
}

void CFoeHandleFirmwareFile::Close()
{
    if (m_handle >= 0) {
        ::close(m_handle);
    }
    m_handle = -1;
}

void CFoeHandleFirmwareFile::OnFileNotification(const char* name)
{
    if (name != nullptr && std::strcmp(name, Safety::CSafetyImageWriter::PARAMETER_IMAGE) == 0) {
        m_restart = 0;
    }
}

}  // namespace EtherCat
