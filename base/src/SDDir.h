// One directory of the SD card, named by its SD path: test, create, list and
// remove on the host. A path that leaves the card is refused with 357, one
// longer than 255 characters with 96.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "EStatus.h"

class SDCardOrganizer;

class SDDir
{
public:
    SDDir(const SDCardOrganizer& card, std::string_view sd_path);
    virtual ~SDDir() = default;

    EStatus GetPathStatus() const { return m_path_status; }
    const std::string& GetPath() const { return m_sd_path; }

    bool IsDirectory() const;
    // True when the path's last name is a symbolic link (IsDirectory and the
    // other operations follow it).
    bool IsSymbolicLink() const;
    // 0 when it already is a directory; otherwise creates every missing
    // directory on the way (357 when nothing could be created).
    EStatus Create();
    // Must be set before List.
    void SetListing(bool listing) { m_listing = listing; }
    // Names of the regular files (symbolic links among them: a walk never
    // follows them) and of the subdirectories, each sorted by name; "." and
    // ".." and other entries are skipped. 96 without the listing flag, 97
    // when the host fails or the directory holds too many entries.
    EStatus List(std::vector<std::string>& files, std::vector<std::string>& directories) const;
    // 0 when the host removed the directory; 357 otherwise (always for the
    // root, and for a path whose last name is a symbolic link: the link and
    // what it points to stay).
    EStatus Remove();

private:
    const SDCardOrganizer& m_card;
    std::string m_sd_path;
    std::filesystem::path m_host_path;
    EStatus m_path_status = 0;
    bool m_listing = false;
};
