// Builds one binary parameter file in memory: a version head, typed records
// (name, type byte, length, value), the end byte 0xFF and a Fletcher-16
// checksum. The finished file goes to a new flash file, to an open flash file
// at an offset, or to a named file of a remote module's flash.
#pragma once

#include <cstdint>
#include <vector>

#include "EStatus.h"

class IFile;
class CModuleMasterFiles;

class CParameterFileWriter
{
public:
    // The size limit of a parameter file: the reader refuses a larger file;
    // the writer never reaches it, its buffer holds at most one byte less.
    static constexpr std::uint32_t MAX_FILE_SIZE = 0x200000;
    // Longest name with its NUL.
    static constexpr std::uint32_t MAX_NAME_SIZE = 64;
    static constexpr std::uint8_t END_BYTE = 0xFF;

    CParameterFileWriter() = default;
    CParameterFileWriter(const CParameterFileWriter&) = delete;
    CParameterFileWriter& operator=(const CParameterFileWriter&) = delete;

    // The 16-bit version, then a 16-bit zero.
    EStatus WriteHeader(std::uint16_t version);
    EStatus WriteValue32(const char* name, std::uint8_t type, std::uint32_t value);
    EStatus WriteValue64(const char* name, std::uint8_t type, std::uint64_t value);
    EStatus WriteInt64(const char* name, std::int64_t value);
    EStatus WriteUInt64(const char* name, std::uint64_t value);
    EStatus WriteDouble(const char* name, double value);
    // One record from the value bytes; 3 for no data or a length of 0.
    EStatus WriteData(const char* name, std::uint8_t type, const void* data, std::uint16_t length);
    // Name, type and length field of an array whose elements the caller
    // appends; a 32-bit length field when wide, else 274 above 65,535 bytes.
    EStatus WriteArrayHeader(const char* name, std::uint8_t type, std::uint32_t byte_count, bool wide_length);
    // Capacity of at least byte_count bytes; 32 when the memory cannot be had.
    EStatus Reserve(std::uint32_t byte_count);
    // Raw bytes, while the buffer stays below MAX_FILE_SIZE (else 1, nothing appended).
    EStatus AppendBytes(const void* data, std::uint32_t count);
    // The checksum of the whole buffer (seed 0), sum1 first.
    EStatus AppendChecksum();

    // Closes the file (end byte, checksum) and writes it as a new flash file.
    EStatus WriteFile(IFile& file, bool cancel_on_close);
    // Closes the file with a checksum continued from seed and writes it at
    // offset of a flash file that the caller has opened and filled up to there.
    EStatus WriteFileAt(IFile& file, std::uint32_t offset, std::uint16_t seed);
    // Closes the file and writes it as the named file of a module's flash
    // (erase, then program, inside the module's flash-access bracket).
    EStatus WriteToModuleFlash(CModuleMasterFiles& files, const char* file_name);

    // Empties the buffer (its memory stays) so that a file written in pieces
    // reuses one writer for every piece.
    void Clear() { m_buffer.clear(); }

    const std::uint8_t* GetData() const { return m_buffer.data(); }
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_buffer.size()); }

private:
    EStatus CheckName(const char* name, std::uint32_t& size) const;
    EStatus AppendRecordHead(const char* name, std::uint8_t type);
    EStatus AppendValueRecord(const char* name, std::uint8_t type, const void* value, std::uint16_t length);
    EStatus CloseBuffer(std::uint16_t seed);

    std::vector<std::uint8_t> m_buffer;
};
