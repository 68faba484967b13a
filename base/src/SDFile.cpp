#include "SDFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <system_error>
#include <thread>

#include "CCrc32.h"
#include "SDCardOrganizer.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t FOUR_GIB = 0x100000000ULL;
// A file written beside its own name is the drive's alone: a hidden name
// that no copy a person makes would carry, "." "vrx-partial." <name> "."
// and this many letters or digits.
constexpr const char SDFILE_BESIDE_PREFIX[] = ".vrx-partial.";
constexpr std::size_t SDFILE_BESIDE_MARK_LENGTH = 6;
constexpr const char SDFILE_BESIDE_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int SDFILE_BESIDE_TRIES = 100;

// The name of a file beside `own` without its mark.
std::string SDFileBesideStem(const std::string& own)
{
    return std::string(SDFILE_BESIDE_PREFIX) + own + ".";
}

// True when `name` is the name of a file beside `own`.
bool SDFileIsBesideName(const std::string& name, const std::string& own)
{
    const std::string stem = SDFileBesideStem(own);
    if (name.size() != stem.size() + SDFILE_BESIDE_MARK_LENGTH || name.compare(0, stem.size(), stem) != 0) {
        return false;
    }
    for (std::size_t i = stem.size(); i < name.size(); ++i) {
        if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) {
            return false;
        }
    }
    return true;
}

// Creates a new file beside `own` under a name of its own, with the mode
// every new file of the card gets; -1 when the host refuses.
int SDFileCreateBeside(const fs::path& own, std::string& beside)
{
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> letter(0, sizeof(SDFILE_BESIDE_LETTERS) - 2);
    const fs::path stem = own.parent_path() / SDFileBesideStem(own.filename().string());
    for (int attempt = 0; attempt < SDFILE_BESIDE_TRIES; ++attempt) {
        std::string name = stem.string();
        for (std::size_t i = 0; i < SDFILE_BESIDE_MARK_LENGTH; ++i) {
            name += SDFILE_BESIDE_LETTERS[letter(generator)];
        }
        int fd = -1;
        do {
            fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            beside = std::move(name);
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

// Closes the descriptor, if any, and forgets it.
void SDFileCloseDescriptor(int& fd)
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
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
    DiscardBeside();
    UnlockFolder();
}

EStatus SDFile::OwnHostPath(fs::path& own) const
{
    // Checked on its own: a last link that leads nowhere or off the card is
    // still an entry of the card.
    return m_card.ToHostPath(m_sd_path, own, false);
}

EStatus SDFile::LockFolder(const fs::path& folder, bool& held)
{
    held = false;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return CmdStatus::SdFileError;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(FOLDER_LOCK_WAIT_MS);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            held = true;
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            // A host that has no folder locks: the new file is still made new.
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return CmdStatus::SdFileError;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_folder_fd = fd;
    return STATUS_SUCCESS;
}

void SDFile::UnlockFolder()
{
    SDFileCloseDescriptor(m_folder_fd);
}

void SDFile::RemoveLeftBeside() const
{
    // Only a writer that holds the folder's lock has a file beside its name:
    // one found now was left by a writer that was ended while it wrote.
    const std::string own = m_host_path.filename().string();
    std::error_code ec;
    for (fs::directory_iterator it(m_host_path.parent_path(), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code status_ec;
        if (SDFileIsBesideName(it->path().filename().string(), own) &&
            fs::is_regular_file(it->symlink_status(status_ec)) && !status_ec) {
            (void)::unlink(it->path().c_str());
        }
    }
}

void SDFile::DiscardBeside()
{
    if (!m_beside.empty()) {
        (void)::unlink(m_beside.c_str());
        m_beside.clear();
    }
}

EStatus SDFile::Open(Mode mode)
{
    (void)Close();
    DiscardBeside();
    UnlockFolder();
    int fd = -1;
    if (mode == Mode::Read) {
        if (m_path_status != STATUS_SUCCESS) {
            return m_path_status;
        }
        // The checked path is already resolved: a link that appeared since is
        // not followed. Without waiting: a named pipe on the card would
        // otherwise hold the opening thread until a peer appears.
        do {
            fd = ::open(m_host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        } while (fd < 0 && errno == EINTR);
        const int status_flags = fd < 0 ? -1 : ::fcntl(fd, F_GETFL);
        if (fd >= 0 && (status_flags < 0 || ::fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) != 0)) {
            ::close(fd);
            fd = -1;
        }
    } else {
        // The name itself: a link there is neither followed nor written through.
        fs::path own;
        const EStatus status = OwnHostPath(own);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        m_host_path = std::move(own);
        if (mode == Mode::Replace) {
            bool held = false;
            const EStatus locked = LockFolder(m_host_path.parent_path(), held);
            if (locked != STATUS_SUCCESS) {
                return locked;
            }
            if (held) {
                RemoveLeftBeside();
            }
        }
        do {
            fd = ::open(m_host_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno == EEXIST && mode == Mode::Replace) {
            std::string beside;
            fd = SDFileCreateBeside(m_host_path, beside);
            if (fd >= 0) {
                m_beside = std::move(beside);
            }
        }
    }
    if (fd < 0) {
        UnlockFolder();
        return CmdStatus::SdFileError;
    }
    // The file's mode stays as it is: a read needs none, and the drive writes
    // only files it creates new, through this descriptor.
    m_fd = fd;
    return STATUS_SUCCESS;
}

EStatus SDFile::Close()
{
    SDFileCloseDescriptor(m_fd);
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
    std::uintmax_t bytes = 0;
    if (m_fd >= 0) {
        // The file that was opened: another writer may have put a new one
        // under the path since.
        struct stat info {};
        if (::fstat(m_fd, &info) != 0) {
            return CmdStatus::SdFileError;
        }
        if (!S_ISREG(info.st_mode)) {
            return CmdStatus::SdFileNotFound;
        }
        bytes = static_cast<std::uintmax_t>(info.st_size);
    } else {
        if (!Exists()) {
            return CmdStatus::SdFileNotFound;
        }
        std::error_code ec;
        bytes = fs::file_size(m_host_path, ec);
        if (ec) {
            return CmdStatus::SdFileError;
        }
    }
    if (bytes >= FOUR_GIB) {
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
    (void)Close();
    if (!m_beside.empty()) {
        // Only the file this object made: what has the name stays.
        const bool removed = ::unlink(m_beside.c_str()) == 0;
        m_beside.clear();
        UnlockFolder();
        return removed ? STATUS_SUCCESS : CmdStatus::SdFileError;
    }
    fs::path target;
    const EStatus status = GetRemovalPath(target);
    if (status != STATUS_SUCCESS) {
        UnlockFolder();
        return status;
    }
    std::error_code ec;
    const bool removed = fs::remove(target, ec) && !ec;
    UnlockFolder();
    return removed ? STATUS_SUCCESS : CmdStatus::SdFileError;
}

EStatus SDFile::Keep()
{
    if (m_beside.empty()) {
        return STATUS_SUCCESS;
    }
    if (::rename(m_beside.c_str(), m_host_path.c_str()) != 0) {
        return CmdStatus::SdFileError;
    }
    m_beside.clear();
    return STATUS_SUCCESS;
}

EStatus SDFile::Rename(std::string_view new_sd_path)
{
    if (new_sd_path.size() > SDCardOrganizer::MAX_PATH_LENGTH) {
        return CmdStatus::InvalidData;
    }
    fs::path source;
    EStatus status = OwnHostPath(source);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    // A link at the new name is replaced, wherever it leads: the rename
    // changes the card's own entry and nothing the link points to.
    fs::path target;
    status = m_card.ToHostPath(new_sd_path, target, false);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (m_card.IsRoot(target) || Keep() != STATUS_SUCCESS || ::rename(source.c_str(), target.c_str()) != 0) {
        return CmdStatus::SdFileError;
    }
    UnlockFolder();
    m_sd_path = std::string(new_sd_path);
    m_host_path = std::move(target);
    return STATUS_SUCCESS;
}
