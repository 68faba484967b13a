// One file of the SD card, named by its SD path: open, read, write, size,
// remove and rename on the host. A path that leaves the card is refused with
// 357 by every operation and touches nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "EStatus.h"

class CCrc32;
class SDCardOrganizer;

class SDFile
{
public:
    enum class Mode : std::uint8_t
    {
        Read,   // read only, binary
        Write   // create or truncate, write only, binary
    };

    // Keeps the checked host form; does not touch the host otherwise.
    SDFile(const SDCardOrganizer& card, std::string_view sd_path);
    // Closes an open file.
    virtual ~SDFile();
    SDFile(const SDFile&) = delete;
    SDFile& operator=(const SDFile&) = delete;

    // 0, or 357 when the path leaves the card, 96 when it is longer than
    // 255 characters (97 when the card's folder cannot be made).
    EStatus GetPathStatus() const { return m_path_status; }
    const std::string& GetPath() const { return m_sd_path; }
    const std::filesystem::path& GetHostPath() const { return m_host_path; }
    bool IsOpen() const { return m_fd >= 0; }

    // 96 when the host refuses; owner write permission is added on success.
    EStatus Open(Mode mode);
    EStatus Close();
    // Every byte in one call, fed to the attached CRC; 96 when not open or
    // when the write fails.
    EStatus Write(const void* bytes, std::size_t count);
    // 96 when not open or when the read fails.
    EStatus Read(void* buffer, std::size_t count, std::size_t& read);
    // True when the path is a regular file.
    bool Exists() const;
    // 95 when the path is not a regular file, 96 for 4 GiB or more.
    EStatus Size(std::uint32_t& size) const;
    // The host path that Remove removes (a last symbolic link itself):
    // 0, or the status with which Remove refuses without touching the host.
    EStatus GetRemovalPath(std::filesystem::path& target) const;
    // Removes the path (a symbolic link itself, never its target): 0 when
    // something was removed, 96 when nothing was; the card's root stays.
    EStatus Remove();
    // 3 for a new path of 256 characters or more; the new path is checked
    // like the first; 96 when the host refuses. One rename replaces an
    // existing file of the new name.
    EStatus Rename(std::string_view new_sd_path);
    void AttachCrc(CCrc32* crc) { m_crc = crc; }

private:
    const SDCardOrganizer& m_card;
    std::string m_sd_path;
    std::filesystem::path m_host_path;
    EStatus m_path_status = 0;
    int m_fd = -1;
    CCrc32* m_crc = nullptr;
};
