#include "SDFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "CCrc32.h"
#include "SDCardOrganizer.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t FOUR_GIB = 0x100000000ULL;

// Clears the host's read-only state of a file: owner write permission.
bool AddOwnerWrite(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return false;
    }
    return (info.st_mode & S_IWUSR) != 0 || ::fchmod(fd, (info.st_mode & 07777) | S_IWUSR) == 0;
}

}  // namespace

SDFile::SDFile(const SDCardOrganizer& card, std::string_view sd_path)
    : m_card(card), m_sd_path(sd_path)
{
    m_path_status = m_card.ToHostPath(m_sd_path, m_host_path);
}

SDFile::~SDFile()
{
    (void)Close();
}

EStatus SDFile::Open(Mode mode)
{
    if (m_path_status != STATUS_SUCCESS) {
        return m_path_status;
    }
    (void)Close();
    // The checked path is already resolved: a link that appeared since is
    // not followed.
    const int flags = mode == Mode::Write ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDONLY;
    // Without waiting: a named pipe on the card would otherwise hold the
    // opening thread until a peer appears.
    int fd = -1;
    do {
        fd = ::open(m_host_path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return CmdStatus::SdFileError;
    }
    const int status_flags = ::fcntl(fd, F_GETFL);
    if (status_flags < 0 || ::fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return CmdStatus::SdFileError;
    }
    if (!AddOwnerWrite(fd)) {
        ::close(fd);
        return CmdStatus::SdFileSystemError;
    }
    m_fd = fd;
    return STATUS_SUCCESS;
}

EStatus SDFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    return STATUS_SUCCESS;
}

EStatus SDFile::Write(const void* bytes, std::size_t count)
{
    if (m_fd < 0) {
        return CmdStatus::SdFileError;
    }
    if (m_crc != nullptr) {
        m_crc->Update(bytes, count);
    }
    const auto* at = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t written = ::write(m_fd, at, count);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return CmdStatus::SdFileError;
        }
        at += written;
        count -= static_cast<std::size_t>(written);
    }
    return STATUS_SUCCESS;
}

EStatus SDFile::Read(void* buffer, std::size_t count, std::size_t& read)
{
    read = 0;
    if (m_fd < 0) {
        return CmdStatus::SdFileError;
    }
    ssize_t got = -1;
    do {
        got = ::read(m_fd, buffer, count);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        return CmdStatus::SdFileError;
    }
    read = static_cast<std::size_t>(got);
    return STATUS_SUCCESS;
}

bool SDFile::Exists() const
{
    std::error_code ec;
    return m_path_status == STATUS_SUCCESS && fs::is_regular_file(m_host_path, ec);
}

EStatus SDFile::Size(std::uint32_t& size) const
{
    if (m_path_status != STATUS_SUCCESS) {
        return m_path_status;
    }
    if (!Exists()) {
        return CmdStatus::SdFileNotFound;
    }
    std::error_code ec;
    const std::uintmax_t bytes = fs::file_size(m_host_path, ec);
    if (ec || bytes >= FOUR_GIB) {
        return CmdStatus::SdFileError;
    }
    size = static_cast<std::uint32_t>(bytes);
    return STATUS_SUCCESS;
}

EStatus SDFile::GetRemovalPath(fs::path& target) const
{
    // Checked again without following a last link: the link itself goes.
    const EStatus status = m_card.ToHostPath(m_sd_path, target, false);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    return m_card.IsRoot(target) ? CmdStatus::Prohibited : STATUS_SUCCESS;
}

EStatus SDFile::Remove()
{
    fs::path target;
    const EStatus status = GetRemovalPath(target);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    (void)Close();
    std::error_code ec;
    return fs::remove(target, ec) && !ec ? STATUS_SUCCESS : CmdStatus::SdFileError;
}

EStatus SDFile::Rename(std::string_view new_sd_path)
{
    if (new_sd_path.size() > SDCardOrganizer::MAX_PATH_LENGTH) {
        return CmdStatus::InvalidData;
    }
    if (m_path_status != STATUS_SUCCESS) {
        return m_path_status;
    }
    fs::path target;
    const EStatus status = m_card.ToHostPath(new_sd_path, target);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (m_card.IsRoot(target) || ::rename(m_host_path.c_str(), target.c_str()) != 0) {
        return CmdStatus::SdFileError;
    }
    std::error_code ec;
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add | fs::perm_options::nofollow, ec);
    m_sd_path = std::string(new_sd_path);
    m_host_path = std::move(target);
    return STATUS_SUCCESS;
}
