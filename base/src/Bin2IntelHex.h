// Converts bytes into Intel HEX text: ":020000040000FA" first, data records of
// 16 bytes with offsets counting within each 64 KiB segment, an extended
// linear address record at every segment change, ":00000001FF" last;
// upper-case digits, CR LF after every record. The firmware backup writes
// flash files back to the SD card with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "EStatus.h"

class CCrc32;
class IFile;
class SDFile;

class Bin2IntelHex
{
public:
    static constexpr std::size_t RECORD_BYTES = 16;

    class ByteReader
    {
    public:
        virtual ~ByteReader() = default;
        // The number of bytes to convert.
        virtual EStatus Open(std::uint32_t& count) = 0;
        // One byte; a status at the end or on a read error.
        virtual EStatus NextByte(std::uint8_t& byte) = 0;
        virtual EStatus Reserved() { return STATUS_SUCCESS; }
    };

    class StringWriter
    {
    public:
        virtual ~StringWriter() = default;
        virtual EStatus Open() = 0;
        virtual EStatus Write(std::string_view text) = 0;
        virtual EStatus Flush() = 0;
    };

    // A flash file read through a 4096-byte buffer.
    class FileByteReader : public ByteReader
    {
    public:
        static constexpr std::size_t BUFFER_SIZE = 4096;
        explicit FileByteReader(IFile& file) : m_file(file) {}
        EStatus Open(std::uint32_t& count) override;
        EStatus NextByte(std::uint8_t& byte) override;

    private:
        IFile& m_file;
        std::uint32_t m_size = 0;
        std::uint32_t m_offset = 0;
        std::uint32_t m_buffered = 0;
        std::uint32_t m_index = 0;
        std::uint8_t m_buffer[BUFFER_SIZE] = {};
    };

    // An SD file written through a 4096-byte text buffer; every flush is one
    // write (fed to the file's CRC) and adds its length to `written`.
    class FileStringWriter : public StringWriter
    {
    public:
        static constexpr std::size_t BUFFER_SIZE = 4096;
        FileStringWriter(SDFile& file, unsigned int& written) : m_file(file), m_written(written) {}
        EStatus Open() override { return STATUS_SUCCESS; }
        EStatus Write(std::string_view text) override;
        EStatus Flush() override;

    private:
        SDFile& m_file;
        unsigned int& m_written;
        std::string m_buffer;
    };

    Bin2IntelHex(ByteReader& reader, StringWriter& writer) : m_reader(reader), m_writer(writer) {}

    EStatus Convert();

    // One record's text: ":" count, offset, type, data, checksum, CR LF.
    static std::string Record(std::uint8_t type, std::uint16_t offset, const std::uint8_t* data, std::size_t count);

private:
    ByteReader& m_reader;
    StringWriter& m_writer;
    std::uint32_t m_count = 0;
};
