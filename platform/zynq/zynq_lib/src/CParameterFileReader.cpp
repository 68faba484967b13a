#include "CParameterFileReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "AssertException.h"
#include "CFpgaModule.h"
#include "CParameterFileWriter.h"
#include "Checksums.h"
#include "IFile.h"
#include "Log.h"
#include "ParameterFileTypes.h"

namespace {
constexpr const char* PARAMETER_FILE_READER_LOG_PATH = "platform/zynq/zynq_lib/src/CParameterFileReader";
constexpr const char* MSG_CORRUPTED = "Parameter file is corrupted";
constexpr const char* MSG_NO_END_MARKER = "No end marker on parameter file";
constexpr const char* MSG_BAD_CHECKSUM = "Invalid checksum on parameter file";
constexpr const char* MSG_READ_FAILED = "Failed reading parameter file [status: %d, offset: %d, bytes: %d]";
constexpr const char* MSG_BAD_VERSION = "Invalid version (expected: %d actual: %d)";
constexpr std::uint32_t HEAD_SIZE = 4;
constexpr std::uint32_t MIN_FILE_SIZE = 5;
constexpr std::uint32_t VERSION_TEXT_SIZE = 64;

// Collects records byte by byte across chunk borders and hands each complete
// one on. The records lie between the head and the end byte; a record that
// would run past them, or a name without NUL within 64 bytes, stops the parse.
class CRecordParser
{
public:
    CRecordParser(CParameterFileReader::CCallbackBase& callback, std::uint32_t end, bool wide_lengths,
                  bool in_memory)
        : m_callback(callback), m_end(end), m_length_size(wide_lengths ? 4 : 2), m_in_memory(in_memory)
    {
    }

    // Feeds the bytes at the file offset; false once the parse has stopped.
    bool Feed(std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t count)
    {
        std::uint32_t i = offset < HEAD_SIZE ? std::min(count, HEAD_SIZE - offset) : 0;
        while (i < count && !m_stopped && !m_done) {
            const std::uint32_t position = offset + i;
            if (position >= m_end) {
                break;
            }
            // Names and values are taken in runs; the run ends where a byte
            // at a time would have changed state.
            const std::uint32_t available = std::min(count - i, m_end - position);
            if (m_state == EState::Value) {
                const std::uint32_t run = std::min(available, m_length - m_value_bytes);
                std::memcpy(m_value.data() + m_value_bytes, bytes + i, run);
                m_value_bytes += run;
                i += run;
                if (m_value_bytes == m_length) {
                    Deliver();
                }
            } else if (m_state == EState::Name && !(m_in_memory && m_name_length == 0)) {
                const std::uint32_t scan = std::min(available, CParameterFileWriter::MAX_NAME_SIZE - m_name_length);
                const auto* nul = static_cast<const std::uint8_t*>(std::memchr(bytes + i, 0, scan));
                const std::uint32_t run = nul != nullptr ? static_cast<std::uint32_t>(nul - (bytes + i)) + 1 : scan;
                std::memcpy(m_name + m_name_length, bytes + i, run);
                m_name_length += run;
                i += run;
                if (nul != nullptr) {
                    m_state = EState::Type;
                } else if (m_name_length == CParameterFileWriter::MAX_NAME_SIZE) {
                    Stop();
                }
            } else {
                Take(position, bytes[i]);
                ++i;
            }
        }
        return !m_stopped;
    }

    // The result once every byte up to the end was fed: the last callback
    // status, or 1 when the parse stopped or a record was left incomplete.
    EStatus Finish()
    {
        if (!m_stopped && !m_done && (m_state != EState::Name || m_name_length != 0)) {
            Stop();
        }
        return m_stopped ? CmdStatus::UnknownFault : m_status;
    }

private:
    enum class EState { Name, Type, Length, Value };

    void Stop()
    {
        VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error, MSG_CORRUPTED);
        m_stopped = true;
    }

    void Take(std::uint32_t position, std::uint8_t byte)
    {
        switch (m_state) {
        case EState::Name:
            // In a file held in memory a name that begins with 0xFF ends the records.
            if (m_in_memory && m_name_length == 0 && byte == 0xFF) {
                m_done = true;
                return;
            }
            m_name[m_name_length++] = static_cast<char>(byte);
            if (byte == 0) {
                m_state = EState::Type;
            } else if (m_name_length == CParameterFileWriter::MAX_NAME_SIZE) {
                Stop();
            }
            break;
        case EState::Type:
            m_type = byte;
            m_length = 0;
            m_length_bytes = 0;
            m_state = EState::Length;
            break;
        case EState::Length:
            m_length |= static_cast<std::uint32_t>(byte) << (8 * m_length_bytes);
            if (++m_length_bytes == m_length_size) {
                // The value must end before the end byte.
                if (m_length > m_end - (position + 1)) {
                    Stop();
                    return;
                }
                m_value.assign(m_length, 0);
                m_value_bytes = 0;
                if (m_length == 0) {
                    Deliver();
                } else {
                    m_state = EState::Value;
                }
            }
            break;
        case EState::Value:
            m_value[m_value_bytes++] = byte;
            if (m_value_bytes == m_length) {
                Deliver();
            }
            break;
        }
    }

    void Deliver()
    {
        if (!m_in_memory && m_type > ParamType::Last) {
            VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Warning, "Invalid parameter type %d", m_type);
        }
        const EStatus status = m_callback.OnParameter(m_name, m_type, m_length, m_value.data());
        if (status != STATUS_SUCCESS) {
            m_status = status;
        }
        m_name_length = 0;
        m_state = EState::Name;
    }

    CParameterFileReader::CCallbackBase& m_callback;
    std::uint32_t m_end;
    std::uint32_t m_length_size;
    bool m_in_memory;
    EState m_state = EState::Name;
    char m_name[CParameterFileWriter::MAX_NAME_SIZE] = {};
    std::uint32_t m_name_length = 0;
    std::uint8_t m_type = 0;
    std::uint32_t m_length = 0;
    std::uint32_t m_length_bytes = 0;
    std::vector<std::uint8_t> m_value;
    std::uint32_t m_value_bytes = 0;
    EStatus m_status = STATUS_SUCCESS;
    bool m_stopped = false;
    bool m_done = false;
};

std::uint16_t Le16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }
}  // namespace

CParameterFileReader::CParameterFileReader(std::uint32_t chunk_size) : m_chunk_size(chunk_size)
{
    VRX_ASSERT_AT(chunk_size != 0, PARAMETER_FILE_READER_LOG_PATH, __LINE__);
}

EStatus CParameterFileReader::OpenAndGetSize(IFile& file, std::uint32_t& size)
{
    EStatus status = file.Open(IFile::ModeRead, true);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error, "Failed opening parameter file");
        return status;
    }
    status = file.GetSize(size);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error, "Failed getting parameter file size");
        file.Close(false);
    }
    return status;
}

EStatus CParameterFileReader::ReadChunk(IFile& file, std::uint32_t offset, std::uint8_t* buffer, std::uint32_t count)
{
    const EStatus status = file.Read(offset, buffer, count);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error, MSG_READ_FAILED, static_cast<int>(status),
                static_cast<int>(offset), static_cast<int>(count));
        file.Close(false);
    }
    return status;
}

EStatus CParameterFileReader::Validate(IFile& file, const char* expected_version)
{
    std::uint32_t size = 0;
    EStatus status = OpenAndGetSize(file, size);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (size > CParameterFileWriter::MAX_FILE_SIZE) {
        VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error, "Parameter file size [%s] greater than max [%d]",
                std::to_string(size).c_str(), static_cast<int>(CParameterFileWriter::MAX_FILE_SIZE));
        file.Close(false);
        return CmdStatus::UnknownFault;
    }
    if (size < MIN_FILE_SIZE) {
        VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error, MSG_CORRUPTED);
        file.Close(false);
        return CmdStatus::UnknownFault;
    }
    char version[VERSION_TEXT_SIZE] = {};
    status = file.GetVersion(version, sizeof version);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error, "Failed getting parameter file version");
        file.Close(false);
        return status;
    }
    version[sizeof version - 1] = '\0';
    if (expected_version != nullptr) {
        const char* found = version[0] == '\0' ? "1" : version;
        const bool older_accepted = std::strcmp(found, "1") == 0 && std::strcmp(expected_version, "2") == 0;
        if (!older_accepted && std::strcmp(found, expected_version) != 0) {
            VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error,
                    "Parameter File version incompatible with current firmware. Expected: %s  Found: %s",
                    expected_version, found);
            file.Close(false);
            return CmdStatus::NvIncompatible;
        }
    }

    // Everything but the last two bytes goes into the running checksum; the
    // version word, the end byte and the checksum are picked out wherever the
    // chunk borders fall.
    std::vector<std::uint8_t> chunk(m_chunk_size);
    std::uint8_t version_word[2] = {};
    std::uint8_t end_byte = 0;
    std::uint8_t stored[2] = {};
    std::uint16_t checksum = 0;
    for (std::uint32_t offset = 0; offset < size;) {
        const std::uint32_t count = std::min(m_chunk_size, size - offset);
        status = ReadChunk(file, offset, chunk.data(), count);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        // Only the bytes at those places are looked at.
        for (std::uint32_t position = offset; position < 2 && position < offset + count; ++position) {
            version_word[position] = chunk[position - offset];
        }
        if (size - 3 >= offset && size - 3 < offset + count) {
            end_byte = chunk[size - 3 - offset];
        }
        for (std::uint32_t position = std::max(offset, size - 2); position < offset + count; ++position) {
            stored[position - (size - 2)] = chunk[position - offset];
        }
        const std::uint32_t summed = offset + count <= size - 2 ? count : (offset < size - 2 ? size - 2 - offset : 0);
        checksum = Fletcher16(chunk.data(), summed, checksum);
        if (offset < 2 && offset + count >= 2 && Le16(version_word) != 1) {
            VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Warning, MSG_BAD_VERSION, 1, static_cast<int>(Le16(version_word)));
        }
        offset += count;
    }
    if (end_byte != 0xFF) {
        VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error, MSG_NO_END_MARKER);
        file.Close(false);
        return CmdStatus::UnknownFault;
    }
    if (checksum != Le16(stored)) {
        VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error, MSG_BAD_CHECKSUM);
        file.Close(false);
        return CmdStatus::UnknownFault;
    }
    return file.Close(false);
}

EStatus CParameterFileReader::Read(IFile& file, CCallbackBase& callback, bool wide_lengths,
                                   const char* expected_version)
{
    EStatus status = Validate(file, expected_version);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    std::uint32_t size = 0;
    status = OpenAndGetSize(file, size);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    // The file may have changed since it was validated.
    if (size < MIN_FILE_SIZE || size > CParameterFileWriter::MAX_FILE_SIZE) {
        VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error, MSG_CORRUPTED);
        file.Close(false);
        return CmdStatus::UnknownFault;
    }
    CRecordParser parser(callback, size - 3, wide_lengths, false);
    std::vector<std::uint8_t> chunk(m_chunk_size);
    for (std::uint32_t offset = HEAD_SIZE; offset < size - 3;) {
        const std::uint32_t count = std::min(m_chunk_size, size - 3 - offset);
        status = ReadChunk(file, offset, chunk.data(), count);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        if (!parser.Feed(offset, chunk.data(), count)) {
            break;
        }
        offset += count;
    }
    const EStatus parsed = parser.Finish();
    const EStatus closed = file.Close(false);
    return parsed != STATUS_SUCCESS ? parsed : closed;
}

EStatus CParameterFileReader::ReadFromDevice(CFpgaModule& window, CCallbackBase& callback)
{
    std::uint8_t area[DEVICE_AREA_SIZE];
    for (std::uint32_t offset = 0; offset < DEVICE_AREA_SIZE; offset += 4) {
        std::uint32_t word = 0;
        const EStatus status = window.Read32(offset, word);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error, "Cannot read the parameter file");
            return status;
        }
        for (std::uint32_t i = 0; i < 4; ++i) {
            area[offset + i] = static_cast<std::uint8_t>(word >> (8 * i));
        }
    }
    // Step over the records to the name that begins with 0xFF; the end byte
    // and the two checksum bytes must still lie inside the area.
    std::uint32_t offset = HEAD_SIZE;
    while (offset < DEVICE_AREA_SIZE && area[offset] != 0xFF) {
        const void* nul =
            std::memchr(area + offset, 0, std::min(CParameterFileWriter::MAX_NAME_SIZE, DEVICE_AREA_SIZE - offset));
        if (nul == nullptr) {
            break;
        }
        const std::uint32_t after_name = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(nul) - area) + 1;
        if (after_name + 3 > DEVICE_AREA_SIZE) {
            offset = DEVICE_AREA_SIZE;
            break;
        }
        offset = after_name + 3 + Le16(area + after_name + 1);
    }
    if (offset + 3 > DEVICE_AREA_SIZE || area[offset] != 0xFF) {
        VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error, MSG_CORRUPTED);
        return CmdStatus::UnknownFault;
    }
    return ParseBuffer(area, offset + 3, callback);
}

EStatus CParameterFileReader::ParseBuffer(const std::uint8_t* buffer, std::uint32_t size, CCallbackBase& callback)
{
    if (buffer == nullptr || size < MIN_FILE_SIZE) {
        VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error, MSG_CORRUPTED);
        return CmdStatus::UnknownFault;
    }
    if (Le16(buffer) != 1) {
        VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Warning, MSG_BAD_VERSION, 1, static_cast<int>(Le16(buffer)));
    }
    if (buffer[size - 3] != 0xFF) {
        VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error, MSG_NO_END_MARKER);
        return CmdStatus::UnknownFault;
    }
    if (Fletcher16(buffer, size - 2, 0) != Le16(buffer + size - 2)) {
        VRX_LOG(PARAMETER_FILE_READER_LOG_PATH, Log::Thread, Log::Error, MSG_BAD_CHECKSUM);
        return CmdStatus::UnknownFault;
    }
    CRecordParser parser(callback, size - 3, false, true);
    parser.Feed(0, buffer, size - 3);
    return parser.Finish();
}
