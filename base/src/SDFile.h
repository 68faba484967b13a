// One file of the SD card, named by its SD path: open, read, write, size,
// remove and rename on the host. A path that leaves the card is refused with
// 357 by every operation and touches nothing. A file is written only when it
// was created new: an existing file, or a link, at a name the drive writes is
// never written through; a rename replaces what stands at the new name, a
// link too, wherever it leads. Reading follows a last link that stays on the
// card; Exists is false for one that leads nowhere or off it.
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
        Read,     // read only, binary
        Create,   // a new file, write only, binary: 96 when anything (a link too) has the name
        Replace   // the new file that Rename puts in place of another (below)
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

    // 96 when the host refuses (Read: when the file cannot be read). No
    // file's mode is changed.
    // Replace takes the folder's write lock first and holds it until Rename,
    // Remove or the end of the object, so that the writers of one folder (of
    // every drive on the card) take turns; 96 when it cannot be had within
    // FOLDER_LOCK_WAIT_MS. When something already stands at the name (what an
    // earlier write left, a link), it stays as it is and the new file is made
    // under a hidden name of the drive's own beside it (".vrx-partial.",
    // "<name>", "." and six letters or digits); Keep or Rename moves it to
    // its name once it is complete, and a file never completed is removed.
    // With the lock, Replace first removes the regular files of exactly such
    // names that a writer ended while it wrote left beside the name; no
    // other file is touched. Every new file gets the host's usual mode (0666
    // less the umask).
    EStatus Open(Mode mode);
    EStatus Close();
    // Every byte in one call, fed to the attached CRC; 96 when not open or
    // when the write fails.
    EStatus Write(const void* bytes, std::size_t count);
    // 96 when not open or when the read fails.
    EStatus Read(void* buffer, std::size_t count, std::size_t& read);
    // True when the path is a regular file.
    bool Exists() const;
    // 95 when the path is not a regular file, 96 for 4 GiB or more. Of an
    // open file, the size of the file that was opened, whatever has the path now.
    EStatus Size(std::uint32_t& size) const;
    // The host path that Remove removes (a last symbolic link itself):
    // 0, or the status with which Remove refuses without touching the host.
    EStatus GetRemovalPath(std::filesystem::path& target) const;
    // Removes the path (a symbolic link itself, never its target): 0 when
    // something was removed, 96 when nothing was; the card's root stays.
    // A Replace file made beside its name removes that file, not the name.
    EStatus Remove();
    // A Replace file made beside its name takes its name now (replacing what
    // stood there); 96 when the host refuses.
    EStatus Keep();
    // 3 for a new path of 256 characters or more; the new path is checked
    // like the first, its last part not followed; 96 when the host refuses.
    // One rename replaces whatever has the new name: a link there is
    // replaced, never followed, wherever it leads.
    EStatus Rename(std::string_view new_sd_path);
    void AttachCrc(CCrc32* crc) { m_crc = crc; }

    static constexpr std::uint32_t FOLDER_LOCK_WAIT_MS = 10000;

private:
    // The checked host form of the name itself (a last link not resolved).
    EStatus OwnHostPath(std::filesystem::path& own) const;
    // `held` tells whether the host gave the lock (a host without folder
    // locks answers success without it).
    EStatus LockFolder(const std::filesystem::path& folder, bool& held);
    void UnlockFolder();
    // Removes a Replace file made beside its name that was never completed.
    void DiscardBeside();
    // Removes the regular files beside the name, under the drive's own name
    // for them, that earlier writers left (only with the folder's lock held).
    void RemoveLeftBeside() const;

    const SDCardOrganizer& m_card;
    std::string m_sd_path;
    std::filesystem::path m_host_path;
    EStatus m_path_status = 0;
    int m_fd = -1;
    // The folder's write lock of a Replace file; -1 without.
    int m_folder_fd = -1;
    // The host path of a Replace file made beside its name; empty otherwise.
    std::filesystem::path m_beside;
    CCrc32* m_crc = nullptr;
};
