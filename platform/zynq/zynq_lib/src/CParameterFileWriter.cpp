#include "CParameterFileWriter.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "CModuleMasterFiles.h"
#include "Checksums.h"
#include "IFile.h"
#include "Log.h"

namespace {
constexpr const char* PARAMETER_FILE_WRITER_LOG_PATH = "platform/zynq/zynq_lib/src/CParameterFileWriter";
constexpr const char* MSG_NO_SPACE = "Not enough space to store all the parameters";
}  // namespace

EStatus CParameterFileWriter::WriteHeader(std::uint16_t version)
{
    const std::uint8_t head[4] = {static_cast<std::uint8_t>(version), static_cast<std::uint8_t>(version >> 8), 0, 0};
    return AppendBytes(head, sizeof head);
}

EStatus CParameterFileWriter::CheckName(const char* name, std::uint32_t& size) const
{
    if (name == nullptr) {
        return CmdStatus::UnknownFault;
    }
    size = static_cast<std::uint32_t>(strnlen(name, MAX_NAME_SIZE)) + 1;
    return size > MAX_NAME_SIZE ? CmdStatus::UnknownFault : STATUS_SUCCESS;
}

EStatus CParameterFileWriter::AppendRecordHead(const char* name, std::uint8_t type)
{
    std::uint32_t name_size = 0;
    EStatus status = CheckName(name, name_size);
    if (status == STATUS_SUCCESS) {
        status = AppendBytes(name, name_size);
    }
    if (status == STATUS_SUCCESS) {
        status = AppendBytes(&type, 1);
    }
    return status;
}

EStatus CParameterFileWriter::AppendValueRecord(const char* name, std::uint8_t type, const void* value,
                                                std::uint16_t length)
{
    EStatus status = AppendRecordHead(name, type);
    if (status == STATUS_SUCCESS) {
        const std::uint8_t field[2] = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)};
        status = AppendBytes(field, sizeof field);
    }
    if (status == STATUS_SUCCESS) {
        status = AppendBytes(value, length);
    }
    return status;
}

EStatus CParameterFileWriter::WriteValue32(const char* name, std::uint8_t type, std::uint32_t value)
{
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return AppendValueRecord(name, type, bytes, sizeof bytes);
}

EStatus CParameterFileWriter::WriteValue64(const char* name, std::uint8_t type, std::uint64_t value)
{
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
    return AppendValueRecord(name, type, bytes, sizeof bytes);
}

EStatus CParameterFileWriter::WriteInt64(const char* name, std::int64_t value)
{
    return WriteValue64(name, 5, static_cast<std::uint64_t>(value));
}

EStatus CParameterFileWriter::WriteUInt64(const char* name, std::uint64_t value) { return WriteValue64(name, 9, value); }

EStatus CParameterFileWriter::WriteDouble(const char* name, double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return WriteValue64(name, 12, bits);
}

EStatus CParameterFileWriter::WriteData(const char* name, std::uint8_t type, const void* data, std::uint16_t length)
{
    std::uint32_t name_size = 0;
    const EStatus status = CheckName(name, name_size);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (data == nullptr) {
        VRX_LOG(PARAMETER_FILE_WRITER_LOG_PATH, Log::Thread, Log::Error, "data equals nullptr");
        return CmdStatus::InvalidData;
    }
    if (length == 0) {
        VRX_LOG(PARAMETER_FILE_WRITER_LOG_PATH, Log::Thread, Log::Error, "data_length equals 0");
        return CmdStatus::InvalidData;
    }
    return AppendValueRecord(name, type, data, length);
}

EStatus CParameterFileWriter::WriteArrayHeader(const char* name, std::uint8_t type, std::uint32_t byte_count,
                                               bool wide_length)
{
    std::uint32_t name_size = 0;
    EStatus status = CheckName(name, name_size);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (!wide_length && byte_count > 0xFFFF) {
        VRX_LOG(PARAMETER_FILE_WRITER_LOG_PATH, Log::Thread, Log::Error,
                "Trying to save a large array %s with %d bytes with small byte sizes", name,
                static_cast<int>(byte_count));
        return CmdStatus::TooManyValues;
    }
    status = AppendRecordHead(name, type);
    if (status == STATUS_SUCCESS) {
        const std::uint8_t field[4] = {static_cast<std::uint8_t>(byte_count), static_cast<std::uint8_t>(byte_count >> 8),
                                       static_cast<std::uint8_t>(byte_count >> 16),
                                       static_cast<std::uint8_t>(byte_count >> 24)};
        status = AppendBytes(field, wide_length ? 4 : 2);
    }
    return status;
}

EStatus CParameterFileWriter::Reserve(std::uint32_t byte_count)
{
    try {
        m_buffer.reserve(byte_count);
    } catch (const std::bad_alloc&) {
        return CmdStatus::NotEnoughMemory;
    } catch (const std::length_error&) {
        return CmdStatus::NotEnoughMemory;
    }
    return STATUS_SUCCESS;
}

EStatus CParameterFileWriter::AppendBytes(const void* data, std::uint32_t count)
{
    if (static_cast<std::uint64_t>(m_buffer.size()) + count >= MAX_FILE_SIZE) {
        VRX_LOG(PARAMETER_FILE_WRITER_LOG_PATH, Log::Thread, Log::Error, MSG_NO_SPACE);
        return CmdStatus::UnknownFault;
    }
    if (count == 0) {
        return STATUS_SUCCESS;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    try {
        m_buffer.insert(m_buffer.end(), bytes, bytes + count);
    } catch (const std::bad_alloc&) {
        return CmdStatus::NotEnoughMemory;
    }
    return STATUS_SUCCESS;
}

EStatus CParameterFileWriter::AppendChecksum()
{
    if (m_buffer.size() + 2 >= MAX_FILE_SIZE) {
        return CmdStatus::UnknownFault;
    }
    const std::uint16_t sum = Fletcher16(m_buffer.data(), m_buffer.size(), 0);
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(sum), static_cast<std::uint8_t>(sum >> 8)};
    return AppendBytes(bytes, sizeof bytes);
}

EStatus CParameterFileWriter::CloseBuffer(std::uint16_t seed)
{
    if (m_buffer.size() + 1 >= MAX_FILE_SIZE) {
        VRX_LOG(PARAMETER_FILE_WRITER_LOG_PATH, Log::Thread, Log::Error, MSG_NO_SPACE);
        return CmdStatus::UnknownFault;
    }
    const std::uint8_t end = END_BYTE;
    EStatus status = AppendBytes(&end, 1);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (m_buffer.size() + 2 >= MAX_FILE_SIZE) {
        VRX_LOG(PARAMETER_FILE_WRITER_LOG_PATH, Log::Thread, Log::Error, MSG_NO_SPACE);
        return CmdStatus::UnknownFault;
    }
    const std::uint16_t sum = Fletcher16(m_buffer.data(), m_buffer.size(), seed);
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(sum), static_cast<std::uint8_t>(sum >> 8)};
    status = AppendBytes(bytes, sizeof bytes);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(PARAMETER_FILE_WRITER_LOG_PATH, Log::Thread, Log::Error, MSG_NO_SPACE);
    }
    return status;
}

EStatus CParameterFileWriter::WriteFile(IFile& file, bool cancel_on_close)
{
    EStatus status = CloseBuffer(0);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = file.OpenWithSize(IFile::ModeWriteNew, GetSize(), true);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(PARAMETER_FILE_WRITER_LOG_PATH, Log::Thread, Log::Error, "Fail to open the parameter file");
        return status;
    }
    status = file.Write(0, m_buffer.data(), GetSize());
    if (status != STATUS_SUCCESS) {
        VRX_LOG(PARAMETER_FILE_WRITER_LOG_PATH, Log::Thread, Log::Error, "Fail to write into the parameter file");
        file.Close(true);
        return status;
    }
    status = file.Close(cancel_on_close);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(PARAMETER_FILE_WRITER_LOG_PATH, Log::Thread, Log::Error, "Fail to close the parameter file");
        file.Close(true);
    }
    return status;
}

EStatus CParameterFileWriter::WriteFileAt(IFile& file, std::uint32_t offset, std::uint16_t seed)
{
    EStatus status = CloseBuffer(seed);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = file.Write(offset, m_buffer.data(), GetSize());
    if (status != STATUS_SUCCESS) {
        VRX_LOG(PARAMETER_FILE_WRITER_LOG_PATH, Log::Thread, Log::Error, "Fail to write into the parameter file");
        file.Close(true);
        return status;
    }
    status = file.Close(false);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(PARAMETER_FILE_WRITER_LOG_PATH, Log::Thread, Log::Error, "Fail to close the parameter file");
        file.Close(true);
    }
    return status;
}

EStatus CParameterFileWriter::WriteToModuleFlash(CModuleMasterFiles& files, const char* file_name)
{
    EStatus status = CloseBuffer(0);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = files.BeginFileAccess();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(PARAMETER_FILE_WRITER_LOG_PATH, Log::Thread, Log::Error, "Begin file access error: %d", static_cast<int>(status));
        return status;
    }
    // The named file is erased before it is programmed: the reader finds a
    // file's end where the erased bytes begin, so a shorter file written over
    // a longer one must not leave the old end behind.
    const EStatus write_status = files.WriteFile(file_name != nullptr ? file_name : "", m_buffer.data(),
                                                 static_cast<std::uint32_t>(m_buffer.size()), nullptr);
    if (write_status != STATUS_SUCCESS) {
        VRX_LOG(PARAMETER_FILE_WRITER_LOG_PATH, Log::Thread, Log::Error, "File write error: %d", static_cast<int>(write_status));
    }
    const EStatus end_status = files.EndFileAccess();
    if (end_status != STATUS_SUCCESS) {
        VRX_LOG(PARAMETER_FILE_WRITER_LOG_PATH, Log::Thread, Log::Error, "End file access error: %d", static_cast<int>(end_status));
    }
    return write_status != STATUS_SUCCESS ? write_status : end_status;
}
