// The SD card of the offline drive: a folder of the host (the SD root). Turns
// SD paths ("/" at the card's root, "/" between names) into host paths that
// never leave that folder, and knows the card's folders: the firmware folder,
// the drive folders below "vrx7t_drives" and their "log_files" folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "EStatus.h"

class SDCardOrganizer
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/SDCardOrganizer";
    // Setting of the host folder that is the card; default: "vrx-offline/sdcard"
    // in the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
    static constexpr const char* ROOT_SETTING = "VRX_SD_ROOT";
    static constexpr const char* DEFAULT_ROOT_FOLDER = "vrx-offline/sdcard";

    // Every folder path is this prefix, "/" and the names.
    static constexpr const char* SD_ROOT_PREFIX = "";
    static constexpr const char* FIRMWARE_FOLDER = "vrx7t_firmware";
    static constexpr const char* DRIVES_FOLDER = "vrx7t_drives";
    static constexpr const char* LOG_FOLDER = "log_files";
    // The longest SD path in use; a longer one is refused.
    static constexpr std::size_t MAX_PATH_LENGTH = 255;
    // Directory entries one listing takes at most.
    static constexpr std::size_t MAX_DIRECTORY_ENTRIES = 65536;

    enum FileType : std::uint8_t
    {
        DriveInfoFile = 0,
        ParameterFile = 1,
        LogFile = 3,
        FirmwareFile = 5
    };

    static constexpr EStatus STATUS_UNSUPPORTED = CmdStatus::UnknownFault;

    // `root` is the host folder of the card; it is created (owner-only) on
    // first use. An empty root, or the host's "/", is never used: every path
    // then answers 357.
    explicit SDCardOrganizer(std::filesystem::path root);

    // The host folder that the setting names, else the default one.
    static std::filesystem::path RootFromSettings();

    const std::filesystem::path& GetRoot() const { return m_root; }

    // The checked host form of an SD path (a missing leading "/" counts as
    // "/"): 96 when the path is longer than 255 characters; 357 when a part
    // is "..", or when the path, symbolic links followed, does not stay
    // inside the root; 97 when the root cannot be created. With `follow_last` false the last part is not
    // resolved when it is a symbolic link (removing a link removes the link).
    EStatus ToHostPath(std::string_view sd_path, std::filesystem::path& host, bool follow_last = true) const;
    // True when the checked host path is the root itself.
    bool IsRoot(const std::filesystem::path& host) const;
    // A drive name must be one plain name: not empty, no "/", not "." or "..".
    static bool IsPlainName(std::string_view name);

    // The folder of the file type (SD path), created with every missing
    // folder on the way.
    EStatus EnsureDirectory(const char* drive_name, std::uint8_t type, std::string& path) const;
    // The same folder, created nowhere: 95 when it is not a directory.
    EStatus FindDirectory(const char* drive_name, std::uint8_t type, std::string& path) const;
    // The SD paths of every drive folder, sorted by name.
    EStatus GetDriveFolders(std::vector<std::string>& folders) const;

private:
    EStatus CheckRoot() const;
    EStatus Folder(const char* drive_name, std::uint8_t type, bool create, std::string& path,
                   std::int32_t assert_line) const;

    std::filesystem::path m_root;
};
