#include "SDDir.h"

#include <algorithm>
#include <system_error>

#include "SDCardOrganizer.h"

namespace fs = std::filesystem;

SDDir::SDDir(const SDCardOrganizer& card, std::string_view sd_path)
    : m_card(card), m_sd_path(sd_path)
{
    m_path_status = m_card.ToHostPath(m_sd_path, m_host_path);
}

bool SDDir::IsDirectory() const
{
    std::error_code ec;
    return m_path_status == STATUS_SUCCESS && fs::is_directory(m_host_path, ec);
}

bool SDDir::IsSymbolicLink() const
{
    if (m_path_status != STATUS_SUCCESS) {
        return false;
    }
    fs::path own;
    if (m_card.ToHostPath(m_sd_path, own, false) != STATUS_SUCCESS) {
        return false;
    }
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(own, ec));
}

EStatus SDDir::Create()
{
    if (m_path_status != STATUS_SUCCESS) {
        return m_path_status;
    }
    if (IsDirectory()) {
        return STATUS_SUCCESS;
    }
    std::error_code ec;
    const bool created = fs::create_directories(m_host_path, ec);
    // A folder that another program (another drive on the card) made
    // meanwhile counts as made.
    if (ec || (!created && !IsDirectory())) {
        return CmdStatus::Prohibited;
    }
    // The drive writes its files into the folders it makes. The folder is
    // made all the same when its mode cannot be changed.
    fs::permissions(m_host_path, fs::perms::owner_all, fs::perm_options::add, ec);
    return STATUS_SUCCESS;
}

EStatus SDDir::List(std::vector<std::string>& files, std::vector<std::string>& directories) const
{
    if (!m_listing) {
        return CmdStatus::SdFileError;
    }
    if (m_path_status != STATUS_SUCCESS) {
        return m_path_status;
    }
    files.clear();
    directories.clear();
    std::error_code ec;
    fs::directory_iterator it(m_host_path, ec);
    std::size_t entries = 0;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (++entries > SDCardOrganizer::MAX_DIRECTORY_ENTRIES) {
            return CmdStatus::SdFileSystemError;
        }
        std::error_code status_ec;
        const fs::file_status status = it->symlink_status(status_ec);
        if (status_ec) {
            continue;
        }
        std::string name = it->path().filename().string();
        if (fs::is_directory(status)) {
            directories.push_back(std::move(name));
        } else if (fs::is_regular_file(status) || fs::is_symlink(status)) {
            files.push_back(std::move(name));
        }
    }
    if (ec) {
        return CmdStatus::SdFileSystemError;
    }
    std::sort(files.begin(), files.end());
    std::sort(directories.begin(), directories.end());
    return STATUS_SUCCESS;
}

EStatus SDDir::Remove()
{
    if (m_path_status != STATUS_SUCCESS) {
        return m_path_status;
    }
    // Checked again without following a last link: a link is not a
    // directory, and the directory it points to was not named.
    fs::path own;
    const EStatus status = m_card.ToHostPath(m_sd_path, own, false);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    std::error_code ec;
    if (m_card.IsRoot(own) || !fs::is_directory(fs::symlink_status(own, ec))) {
        return CmdStatus::Prohibited;
    }
    if (!fs::remove(own, ec) || ec) {
        // For example a directory that is not empty.
        return ec ? CmdStatus::SdFileSystemError : CmdStatus::Prohibited;
    }
    return STATUS_SUCCESS;
}
