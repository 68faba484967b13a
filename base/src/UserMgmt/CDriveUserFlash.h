// Keeps the user table in the flash file "AuthCtrlUser" (128-byte blocks: the
// file version, then one "name stored-form" record per user) and reads the SSH
// private key from "SSHPrivateKey". Knows nothing of users beyond record texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "EStatus.h"

class CFlashDriver;
class IFile;

namespace UserMgmt {

// Creates the file object of a name (the flash file factory on the drive's
// control-board flash); null when none can be made.
using UserFileCreator = std::function<std::unique_ptr<IFile>(const char* name)>;
// Called once per record with (file version, record text).
using ReadHandler = std::function<void(std::uint32_t, const char*)>;
// Gives the next record text on each call, or null when the table is exhausted.
using UserDataFetch = std::function<const char*()>;

class CDriveUserFlash
{
public:
    static constexpr const char* USER_FILE_NAME = "AuthCtrlUser";
    static constexpr const char* SSH_KEY_FILE_NAME = "SSHPrivateKey";
    static constexpr std::uint32_t BLOCK_SIZE = 128;
    static constexpr std::uint32_t SSH_KEY_BUFFER_SIZE = 4096;

    // Files on the flash device through the file factory.
    explicit CDriveUserFlash(CFlashDriver& device);
    // Files from another source of file objects.
    explicit CDriveUserFlash(UserFileCreator creator);
    virtual ~CDriveUserFlash();
    CDriveUserFlash(const CDriveUserFlash&) = delete;
    CDriveUserFlash& operator=(const CDriveUserFlash&) = delete;

    // Reads the user file and calls the handler per record; failures are logged.
    void ReadUsers(std::uint32_t& version, const ReadHandler& handler);
    // Writes the whole file: version block and up to record_count records.
    // A failed write throws the new version away, so the old file stays.
    EStatus WriteUsers(std::uint32_t version, std::uint32_t record_count, const UserDataFetch& fetch);
    // Reads the SSH key file into a buffer of SSH_KEY_BUFFER_SIZE bytes, NUL-terminated.
    bool ReadSshKey(char* buffer);
    // Creates and opens a file: for writing with a size, for reading with size 0.
    // Null (logged) when the file cannot be opened.
    std::unique_ptr<IFile> OpenFile(const char* name, std::uint32_t size);
    // Closes the file (commit, or cancel) and releases it; the close status.
    static EStatus CloseFile(std::unique_ptr<IFile>& file, bool cancel = false);

private:
    UserFileCreator m_creator;
};

}  // namespace UserMgmt
