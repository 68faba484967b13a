#include "MfsUtility.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Log.h"

namespace MfsUtility {

namespace {
constexpr std::size_t MAX_NAME = 31;
constexpr mode_t PERMISSIONS = S_IRUSR | S_IWUSR;
}  // namespace

Buffer::Buffer(std::size_t capacity) : m_data(new std::uint8_t[capacity]()), m_capacity(capacity) {}

void Buffer::Clear()
{
    std::memset(m_data.get(), 0, m_capacity);
    m_used = 0;
}

bool Buffer::Append(const void* data, std::size_t length)
{
    if (length > m_capacity - m_used) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Not enough room to write buffer");
        return false;
    }
    if (length != 0) {
        std::memcpy(m_data.get() + m_used, data, length);
    }
    m_used += length;
    return true;
}

LinesBuffer::LinesBuffer(std::size_t capacity, std::size_t max_lines)
    : Buffer(capacity), m_max_lines(max_lines), m_line_starts(max_lines), m_line_lengths(max_lines)
{
}

void LinesBuffer::Clear()
{
    Buffer::Clear();
    std::fill(m_line_starts.begin(), m_line_starts.end(), 0);
    std::fill(m_line_lengths.begin(), m_line_lengths.end(), 0);
    m_line_count = 0;
}

bool LinesBuffer::SplitLines()
{
    m_line_count = 0;
    std::size_t start = 0;
    while (start < m_used) {
        if (m_line_count == m_max_lines) {
            return false;
        }
        const void* feed = std::memchr(m_data.get() + start, '\n', m_used - start);
        const std::size_t end =
            feed == nullptr ? m_used : static_cast<std::size_t>(static_cast<const std::uint8_t*>(feed) - m_data.get()) + 1;
        m_line_starts[m_line_count] = start;
        m_line_lengths[m_line_count] = end - start;
        ++m_line_count;
        start = end;
    }
    return true;
}

MfsStream::~MfsStream()
{
    Close();
}

void MfsStream::Close()
{
    if (m_fd >= 0) {
        (void)::close(m_fd);
        m_fd = -1;
    }
}

long MfsReader::Read(void* buffer, std::size_t count)
{
    if (m_fd < 0) {
        return -1;
    }
    std::size_t total = 0;
    while (total < count) {
        const ssize_t got = ::pread(m_fd, static_cast<char*>(buffer) + total, count - total,
                                    static_cast<off_t>(m_file.position) + static_cast<off_t>(total));
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    return static_cast<long>(total);
}

bool MfsReader::ReadTag(const char* tag, Buffer& line, Buffer* value, std::uint32_t& index)
{
    line.Clear();
    if (value != nullptr) {
        value->Clear();
    }
    char window[TAG_WINDOW];
    const long got = Read(window, sizeof(window));
    if (got <= 0) {
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(got);
    const std::size_t tag_length = std::strlen(tag);
    std::size_t found = length;
    for (std::size_t i = 0; tag_length != 0 && i + tag_length <= length; ++i) {
        if (std::memcmp(window + i, tag, tag_length) == 0) {
            found = i;
            break;
        }
    }
    if (found == length) {
        (void)Advance(m_file, 1);
        return false;
    }
    const void* feed = std::memchr(window + found, '\n', length - found);
    if (feed == nullptr) {
        return false;
    }
    const std::size_t feed_index = static_cast<std::size_t>(static_cast<const char*>(feed) - window);
    std::size_t value_end = feed_index;
    if (value_end > found + tag_length && window[value_end - 1] == '\r') {
        --value_end;
    }
    if (value != nullptr && !value->Append(window + found + tag_length, value_end - found - tag_length)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, "tag_data Write failed (index = %d, length = %d)",
                static_cast<int>(found), static_cast<int>(value_end - found - tag_length));
    }
    if (!line.Append(window + found, feed_index + 1 - found)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, "tag_line Write failed (index = %d, length = %d)",
                static_cast<int>(found), static_cast<int>(feed_index + 1 - found));
    }
    (void)Advance(m_file, static_cast<std::int64_t>(feed_index) + 1);
    index = static_cast<std::uint32_t>(found);
    return true;
}

bool MfsWriter::Write(const void* data, std::size_t length)
{
    if (m_fd < 0) {
        return false;
    }
    std::size_t total = 0;
    while (total < length) {
        const ssize_t put = ::pwrite(m_fd, static_cast<const char*>(data) + total, length - total,
                                     static_cast<off_t>(m_file.position) + static_cast<off_t>(total));
        if (put <= 0) {
            return false;
        }
        total += static_cast<std::size_t>(put);
    }
    (void)Advance(m_file, static_cast<std::int64_t>(length));
    return true;
}

bool Prepare(MfsFile& file)
{
    if (file.mode == ModeWrite) {
        const std::string name = file.name.substr(0, MAX_NAME);
        if (::access(name.c_str(), F_OK) != 0) {
            const int fd = ::open(file.name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, PERMISSIONS);
            if (fd < 0) {
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Unable to create mfs file %s.", file.name.c_str());
                return false;
            }
            if (::close(fd) != 0) {
                VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Failed to close newly created mfs file '%s' / %d.",
                        file.name.c_str(), fd);
                return false;
            }
        }
        return true;
    }
    if (file.mode == ModeRead) {
        struct stat status {};
        if (::stat(file.name.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
            static_cast<std::uint64_t>(status.st_size) > 0xFFFFFFFFULL) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Failed to read file size from mfs file '%s'",
                    file.name.c_str());
            return false;
        }
        file.size = static_cast<std::uint32_t>(status.st_size);
        return true;
    }
    return true;
}

std::uint32_t Advance(MfsFile& file, std::int64_t delta)
{
    std::int64_t position = static_cast<std::int64_t>(file.position) + delta;
    if (position < 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Trying to move backward before beginning of file");
        position = 0;
    }
    file.position = static_cast<std::uint32_t>(std::min<std::int64_t>(position, 0xFFFFFFFFLL));
    file.size = std::max(file.size, file.position);
    return file.position;
}

bool Open(MfsStream& stream)
{
    stream.Close();
    MfsFile& file = stream.m_file;
    int flags = O_RDONLY;
    if (file.mode == ModeCreate) {
        flags = O_RDWR | O_CREAT | O_EXCL;
    } else if (file.mode == ModeWrite) {
        flags = O_RDWR;
    }
    const int fd = ::open(file.name.c_str(), flags | O_CLOEXEC, PERMISSIONS);
    if (fd < 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Unable to open mfs file '%s'.", file.name.c_str());
        return false;
    }
    if (file.position != 0) {
        const off_t end = ::lseek(fd, 0, SEEK_END);
        if (end < 0 || static_cast<std::uint64_t>(end) > file.size ||
            (file.position != file.size && ::lseek(fd, file.position, SEEK_SET) < 0)) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, "Failed to seek to position %d in mfs file %s",
                    static_cast<int>(file.position), file.name.c_str());
            (void)::close(fd);
            return false;
        }
    }
    stream.m_fd = fd;
    return true;
}

bool Remove(const char* name)
{
    return ::unlink(name) == 0;
}

}  // namespace MfsUtility
