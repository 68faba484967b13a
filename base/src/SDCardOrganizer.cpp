#include "SDCardOrganizer.h"

#include <cstdlib>
#include <system_error>

#include "AssertException.h"
#include "Log.h"
#include "SDDir.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* TEXT_UNSUPPORTED_TYPE = "File Type [%d] no supported";
constexpr std::int32_t ENSURE_ASSERT_LINE = 60;
constexpr std::int32_t FIND_ASSERT_LINE = 126;

// True when `path` is `root` or lies below it (both canonical).
bool IsInside(const fs::path& path, const fs::path& root)
{
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (p == path.end() || *p != *r) {
            return false;
        }
    }
    return true;
}

}  // namespace

SDCardOrganizer::SDCardOrganizer(fs::path root)
{
    std::error_code ec;
    if (!root.empty()) {
        m_root = fs::absolute(root, ec).lexically_normal();
        if (ec) {
            m_root.clear();
        }
    }
}

fs::path SDCardOrganizer::RootFromSettings()
{
    if (const char* setting = std::getenv(ROOT_SETTING); setting != nullptr && setting[0] != '\0') {
        return fs::path(setting);
    }
    fs::path data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        data = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        data = fs::path(home) / ".local" / "share";
    } else {
        // No user folder known: beside the current directory.
        data = fs::current_path() / ".local" / "share";
    }
    return data / DEFAULT_ROOT_FOLDER;
}

EStatus SDCardOrganizer::CheckRoot() const
{
    if (m_root.empty() || m_root == m_root.root_path()) {
        return CmdStatus::Prohibited;
    }
    std::error_code ec;
    if (!fs::is_directory(m_root, ec)) {
        // First use: the card's folder is the user's alone.
        // Another drive may make it at the same moment.
        if (!fs::create_directories(m_root, ec) && (ec || !fs::is_directory(m_root, ec))) {
            return CmdStatus::SdFileSystemError;
        }
        fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::replace, ec);
        if (ec) {
            return CmdStatus::SdFileSystemError;
        }
    }
    return STATUS_SUCCESS;
}

EStatus SDCardOrganizer::ToHostPath(std::string_view sd_path, fs::path& host, bool follow_last) const
{
    const EStatus root_status = CheckRoot();
    if (root_status != STATUS_SUCCESS) {
        return root_status;
    }
    std::error_code ec;
    const fs::path root = fs::canonical(m_root, ec);
    if (ec) {
        return CmdStatus::SdFileSystemError;
    }
    if (root == root.root_path()) {
        return CmdStatus::Prohibited;
    }

    // A longer path is never cut to fit: what is left would name another file.
    if (sd_path.size() > MAX_PATH_LENGTH) {
        return CmdStatus::SdFileError;
    }
    std::vector<std::string_view> parts;
    while (!sd_path.empty()) {
        const std::size_t slash = sd_path.find('/');
        const std::string_view part = sd_path.substr(0, slash);
        sd_path = slash == std::string_view::npos ? std::string_view() : sd_path.substr(slash + 1);
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            return CmdStatus::Prohibited;
        }
        parts.push_back(part);
    }

    // Existing parts are resolved one by one, so that a symbolic link that
    // points out of the card is caught wherever it sits; parts below the
    // first missing one cannot be links.
    fs::path current = root;
    bool resolving = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        fs::path next = current / fs::path(parts[i]);
        if (resolving) {
            const fs::file_status status = fs::symlink_status(next, ec);
            if (ec || !fs::exists(status)) {
                resolving = false;
            } else if (fs::is_symlink(status) && (follow_last || i + 1 < parts.size())) {
                fs::path target = fs::canonical(next, ec);
                if (ec || !IsInside(target, root)) {
                    return CmdStatus::Prohibited;
                }
                next = std::move(target);
            }
        }
        current = std::move(next);
    }
    if (!IsInside(current, root)) {
        return CmdStatus::Prohibited;
    }
    host = std::move(current);
    return STATUS_SUCCESS;
}

bool SDCardOrganizer::IsRoot(const fs::path& host) const
{
    std::error_code ec;
    const fs::path root = fs::canonical(m_root, ec);
    return !ec && host == root;
}

bool SDCardOrganizer::IsPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.size() <= MAX_PATH_LENGTH;
}

EStatus SDCardOrganizer::EnsureDirectory(const char* drive_name, std::uint8_t type, std::string& path) const
{
    return Folder(drive_name, type, true, path, ENSURE_ASSERT_LINE);
}

EStatus SDCardOrganizer::FindDirectory(const char* drive_name, std::uint8_t type, std::string& path) const
{
    return Folder(drive_name, type, false, path, FIND_ASSERT_LINE);
}

EStatus SDCardOrganizer::Folder(const char* drive_name, std::uint8_t type, bool create, std::string& path,
                                std::int32_t assert_line) const
{
    // Creates the folder, or checks that it is one.
    auto step = [&](const std::string& folder) -> EStatus {
        SDDir dir(*this, folder);
        if (create) {
            return dir.Create();
        }
        if (dir.GetPathStatus() != STATUS_SUCCESS) {
            return dir.GetPathStatus();
        }
        return dir.IsDirectory() ? STATUS_SUCCESS : CmdStatus::SdFileNotFound;
    };

    const std::string root = std::string(SD_ROOT_PREFIX) + "/";
    if (type == FirmwareFile) {
        const std::string folder = root + FIRMWARE_FOLDER;
        const EStatus status = step(folder);
        if (status == STATUS_SUCCESS) {
            path = folder;
        }
        return status;
    }
    VRX_ASSERT_AT(drive_name != nullptr, SOURCE_PATH, assert_line);
    if (!IsPlainName(drive_name)) {
        return CmdStatus::Prohibited;
    }
    const std::string drives = root + DRIVES_FOLDER;
    const std::string drive = drives + "/" + drive_name;
    if (create) {
        const EStatus status = step(drives);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    if (type != LogFile || create) {
        const EStatus status = step(drive);
        if (status != STATUS_SUCCESS && (type == DriveInfoFile || type == ParameterFile || create)) {
            return status;
        }
    }
    switch (type) {
    case DriveInfoFile:
    case ParameterFile: path = drive; return STATUS_SUCCESS;
    case LogFile: {
        const std::string logs = drive + "/" + LOG_FOLDER;
        const EStatus status = step(logs);
        if (status == STATUS_SUCCESS) {
            path = logs;
        }
        return status;
    }
    default:
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_UNSUPPORTED_TYPE, static_cast<int>(type));
        return STATUS_UNSUPPORTED;
    }
}

EStatus SDCardOrganizer::GetDriveFolders(std::vector<std::string>& folders) const
{
    const std::string drives = std::string(SD_ROOT_PREFIX) + "/" + DRIVES_FOLDER;
    SDDir dir(*this, drives);
    if (dir.GetPathStatus() != STATUS_SUCCESS) {
        return dir.GetPathStatus();
    }
    if (!dir.IsDirectory()) {
        return CmdStatus::NotDirectory;
    }
    std::vector<std::string> files;
    std::vector<std::string> names;
    dir.SetListing(true);
    const EStatus status = dir.List(files, names);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    folders.clear();
    for (const std::string& name : names) {
        folders.push_back(drives + "/" + name);
    }
    return STATUS_SUCCESS;
}
