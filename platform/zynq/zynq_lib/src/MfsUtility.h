// Sequential access to "MFS" files for the package decoder: files of the
// host's working directory named by a plain relative name. A file record
// carries name, position and size across repeated opens; the streams read and
// write at the record's position; the tag reader finds a package tag line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace MfsUtility {

constexpr const char* SOURCE_PATH = "MfsUtility";
// The window a tag line must lie in.
constexpr std::size_t TAG_WINDOW = 512;

enum Mode : std::uint32_t
{
    ModeWrite = 1,   // read-write; prepare creates the file when missing
    ModeRead = 2,    // read only; prepare reads the size
    ModeCreate = 3   // created exclusively, read-write
};

struct MfsFile
{
    std::string name;
    std::uint32_t position = 0;
    std::uint32_t size = 0;
    std::uint32_t mode = ModeRead;
};

// A fixed-size byte buffer.
class Buffer
{
public:
    explicit Buffer(std::size_t capacity);
    virtual ~Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // Zeroes the whole array; nothing used.
    virtual void Clear();
    // Copies behind the used bytes; false (logged, nothing copied) when they
    // do not fit.
    bool Append(const void* data, std::size_t length);

    std::uint8_t* Data() { return m_data.get(); }
    const std::uint8_t* Data() const { return m_data.get(); }
    std::size_t Used() const { return m_used; }
    std::size_t Capacity() const { return m_capacity; }
    // The used bytes as text.
    std::string Text() const { return std::string(reinterpret_cast<const char*>(m_data.get()), m_used); }

protected:
    std::unique_ptr<std::uint8_t[]> m_data;
    std::size_t m_used = 0;
    std::size_t m_capacity;
};

// A buffer of text split into lines (start offset and length of each, line
// end included).
class LinesBuffer : public Buffer
{
public:
    LinesBuffer(std::size_t capacity, std::size_t max_lines);
    void Clear() override;

    // Splits the used bytes into lines: every line up to its line feed, and a
    // last line without one. False when there are more than the maximum.
    bool SplitLines();
    std::size_t LineCount() const { return m_line_count; }
    std::size_t MaxLines() const { return m_max_lines; }
    const char* Line(std::size_t index) const
    {
        return reinterpret_cast<const char*>(m_data.get()) + m_line_starts[index];
    }
    std::size_t LineLength(std::size_t index) const { return m_line_lengths[index]; }

private:
    std::size_t m_max_lines;
    std::vector<std::size_t> m_line_starts;
    std::vector<std::size_t> m_line_lengths;
    std::size_t m_line_count = 0;
};

// An open file of a record; the descriptor is closed with the stream.
class MfsStream
{
public:
    explicit MfsStream(MfsFile& file) : m_file(file) {}
    virtual ~MfsStream();
    MfsStream(const MfsStream&) = delete;
    MfsStream& operator=(const MfsStream&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Descriptor() const { return m_fd; }
    MfsFile& File() { return m_file; }
    void Close();

protected:
    friend bool Open(MfsStream& stream);
    int m_fd = -1;
    MfsFile& m_file;
};

class MfsReader : public MfsStream
{
public:
    using MfsStream::MfsStream;
    // Reads up to `count` bytes at the record's position (the position does
    // not move); -1 on failure.
    long Read(void* buffer, std::size_t count);
    // The tag line within the 512 bytes at the record's position: true with
    // the tag's index in that window; the line (tag to line feed) goes to
    // `line`, the value (without CR LF) to `value` when given, and the position
    // moves past the line feed. Not found: the position moves on by one byte.
    // A tag whose line feed is not in the window is not found and the
    // position stays. A read of nothing answers false without moving.
    bool ReadTag(const char* tag, Buffer& line, Buffer* value, std::uint32_t& index);
};

class MfsWriter : public MfsStream
{
public:
    using MfsStream::MfsStream;
    // Writes every byte at the record's position and advances it.
    bool Write(const void* data, std::size_t length);
};

// Mode 1: creates the file when missing; mode 2: reads its size.
bool Prepare(MfsFile& file);
// Moves the position (never before 0) and raises the size to it.
std::uint32_t Advance(MfsFile& file, std::int64_t delta);
// Opens the record's file in its mode at its position.
bool Open(MfsStream& stream);
// Removes the file of that name; false when there was none to remove.
bool Remove(const char* name);

}  // namespace MfsUtility
