#include "CDriveUserFlash.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CFlashDriver.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "Log.h"

namespace UserMgmt {

namespace {
constexpr const char* DRIVE_USER_FLASH_LOG_PATH = "base/src/UserMgmt/CDriveUserFlash";

// The text of a block up to its first NUL (the whole block when it has none).
std::string BlockText(const char* block)
{
    return std::string(block, strnlen(block, CDriveUserFlash::BLOCK_SIZE));
}

// Unsigned decimal text to a 32-bit number; false for anything else.
bool ParseVersion(const std::string& text, std::uint32_t& version)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    if (errno != 0 || value > 0xFFFFFFFFULL) {
        return false;
    }
    version = static_cast<std::uint32_t>(value);
    return true;
}
}  // namespace

CDriveUserFlash::CDriveUserFlash(CFlashDriver& device)
    : m_creator([&device](const char* name) { return IFileFactory::CreateFile(device, name); })
{
}

CDriveUserFlash::CDriveUserFlash(UserFileCreator creator) : m_creator(std::move(creator)) {}

CDriveUserFlash::~CDriveUserFlash() = default;

std::unique_ptr<IFile> CDriveUserFlash::OpenFile(const char* name, std::uint32_t size)
{
    std::unique_ptr<IFile> file = m_creator ? m_creator(name) : nullptr;
    if (!file) {
        return nullptr;
    }
    EStatus status = STATUS_SUCCESS;
    if (size != 0) {
        status = file->OpenWithSize(IFile::ModeWriteNew, size, true);
    } else {
        status = file->Exists();
        if (status == STATUS_SUCCESS) {
            status = file->Open(IFile::ModeRead, true);
        }
    }
    if (status != STATUS_SUCCESS) {
        VRX_LOG(DRIVE_USER_FLASH_LOG_PATH, Log::Thread, Log::Info, "Failed opening file [%s] - %d", name, status);
        return nullptr;
    }
    return file;
}

EStatus CDriveUserFlash::CloseFile(std::unique_ptr<IFile>& file, bool cancel)
{
    EStatus status = STATUS_SUCCESS;
    if (file) {
        status = file->Close(cancel);
        file.reset();
    }
    return status;
}

void CDriveUserFlash::ReadUsers(std::uint32_t& version, const ReadHandler& handler)
{
    std::unique_ptr<IFile> file = OpenFile(USER_FILE_NAME, 0);
    if (!file) {
        return;
    }
    std::uint32_t size = 0;
    EStatus status = file->GetSize(size);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(DRIVE_USER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Security: Failed getting size of file [%s] - %d", USER_FILE_NAME,
                status);
        CloseFile(file);
        return;
    }
    if (size == 0 || size % BLOCK_SIZE != 0) {
        VRX_LOG(DRIVE_USER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Security: Size mismatch. File [%s] Corrupted", USER_FILE_NAME);
        CloseFile(file);
        return;
    }
    char block[BLOCK_SIZE];
    status = file->Read(0, block, BLOCK_SIZE);
    bool version_ok = false;
    if (status != STATUS_SUCCESS) {
        VRX_LOG(DRIVE_USER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Failed reading from file [%s] - %d", USER_FILE_NAME, status);
    } else if (!ParseVersion(BlockText(block), version)) {
        VRX_LOG(DRIVE_USER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Failed reading version from file [%s]", USER_FILE_NAME);
    } else {
        version_ok = true;
    }
    if (!version_ok) {
        VRX_LOG(DRIVE_USER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Security: In File [%s], version read error [%d]", USER_FILE_NAME,
                status);
        CloseFile(file);
        return;
    }
    const std::uint32_t blocks = size / BLOCK_SIZE;
    for (std::uint32_t i = 1; i < blocks; ++i) {
        status = file->Read(i * BLOCK_SIZE, block, BLOCK_SIZE);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(DRIVE_USER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Security: Failed reading from file [%s] - %d",
                    USER_FILE_NAME, status);
            break;
        }
        if (handler) {
            handler(version, BlockText(block).c_str());
        }
    }
    CloseFile(file);
}

EStatus CDriveUserFlash::WriteUsers(std::uint32_t version, std::uint32_t record_count, const UserDataFetch& fetch)
{
    std::unique_ptr<IFile> file = OpenFile(USER_FILE_NAME, (record_count + 1) * BLOCK_SIZE);
    if (!file) {
        VRX_LOG(DRIVE_USER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Failed to get file [%s] handle", USER_FILE_NAME);
        return CmdStatus::UnknownFault;
    }
    char block[BLOCK_SIZE] = {};
    std::snprintf(block, sizeof(block), "%u", version);
    EStatus status = file->Write(0, block, BLOCK_SIZE);
    for (std::uint32_t i = 0; status == STATUS_SUCCESS && i < record_count; ++i) {
        const char* record = fetch ? fetch() : nullptr;
        if (record == nullptr) {
            break;
        }
        status = file->Write((i + 1) * BLOCK_SIZE, record, BLOCK_SIZE);
    }
    // A partly written file must not replace the stored table; a commit that
    // fails leaves the table unsaved and is reported as such.
    const EStatus close_status = CloseFile(file, status != STATUS_SUCCESS);
    return status != STATUS_SUCCESS ? status : close_status;
}

bool CDriveUserFlash::ReadSshKey(char* buffer)
{
    buffer[0] = '\0';
    std::unique_ptr<IFile> file = OpenFile(SSH_KEY_FILE_NAME, 0);
    if (!file) {
        return false;
    }
    bool result = false;
    std::uint32_t size = 0;
    EStatus status = file->GetSize(size);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(DRIVE_USER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Security: Failed getting size of file [%s] - %d",
                SSH_KEY_FILE_NAME, status);
    } else if (size >= SSH_KEY_BUFFER_SIZE) {
        VRX_LOG(DRIVE_USER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Security: Size in file [%s] bad [%d]", SSH_KEY_FILE_NAME,
                static_cast<int>(size));
    } else {
        status = file->Read(0, buffer, size);
        if (status != STATUS_SUCCESS) {
            buffer[0] = '\0';
            VRX_LOG(DRIVE_USER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Security: Failed reading from file [%s] - %d",
                    SSH_KEY_FILE_NAME, status);
        } else {
            buffer[size] = '\0';
            result = true;
        }
    }
    CloseFile(file);
    return result;
}

}  // namespace UserMgmt
