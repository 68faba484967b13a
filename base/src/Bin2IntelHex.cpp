#include "Bin2IntelHex.h"

#include <algorithm>
#include <cstdio>

#include "IFile.h"
#include "SDCardOrganizer.h"
#include "SDFile.h"

namespace {
constexpr EStatus STATUS_END = CmdStatus::DataNotFound;
constexpr std::uint8_t TYPE_DATA = 0x00;
constexpr std::uint8_t TYPE_END = 0x01;
constexpr std::uint8_t TYPE_EXTENDED_LINEAR = 0x04;
}  // namespace

EStatus Bin2IntelHex::FileByteReader::Open(std::uint32_t& count)
{
    const EStatus status = m_file.GetSize(m_size);
    count = status == STATUS_SUCCESS ? m_size : 0;
    m_offset = 0;
    m_buffered = 0;
    m_index = 0;
    return status;
}

EStatus Bin2IntelHex::FileByteReader::NextByte(std::uint8_t& byte)
{
    if (m_index == m_buffered) {
        if (m_offset >= m_size) {
            return STATUS_END;
        }
        const std::uint32_t count = std::min<std::uint32_t>(BUFFER_SIZE, m_size - m_offset);
        const EStatus status = m_file.Read(m_offset, m_buffer, count);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        m_offset += count;
        m_buffered = count;
        m_index = 0;
    }
    byte = m_buffer[m_index++];
    return STATUS_SUCCESS;
}

EStatus Bin2IntelHex::FileStringWriter::Write(std::string_view text)
{
    if (m_buffer.size() + text.size() > BUFFER_SIZE) {
        const EStatus status = Flush();
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    m_buffer.append(text);
    return STATUS_SUCCESS;
}

EStatus Bin2IntelHex::FileStringWriter::Flush()
{
    if (m_buffer.empty()) {
        return STATUS_SUCCESS;
    }
    if (!m_file.IsOpen() || m_file.Write(m_buffer.data(), m_buffer.size()) != STATUS_SUCCESS) {
        return CmdStatus::SdFileError;
    }
    m_written += static_cast<unsigned int>(m_buffer.size());
    m_buffer.clear();
    return STATUS_SUCCESS;
}

std::string Bin2IntelHex::Record(std::uint8_t type, std::uint16_t offset, const std::uint8_t* data, std::size_t count)
{
    char text[1 + 2 + 4 + 2 + 2 * 255 + 2 + 3];
    unsigned sum = static_cast<unsigned>(count) + (offset >> 8) + (offset & 0xFF) + type;
    int at = std::snprintf(text, sizeof(text), ":%02X%04X%02X", static_cast<unsigned>(count),
                           static_cast<unsigned>(offset), static_cast<unsigned>(type));
    for (std::size_t i = 0; i < count; ++i) {
        at += std::snprintf(text + at, sizeof(text) - static_cast<std::size_t>(at), "%02X",
                            static_cast<unsigned>(data[i]));
        sum += data[i];
    }
    at += std::snprintf(text + at, sizeof(text) - static_cast<std::size_t>(at), "%02X\r\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return std::string(text, static_cast<std::size_t>(at));
}

EStatus Bin2IntelHex::Convert()
{
    EStatus status = m_reader.Open(m_count);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = m_writer.Open();
    if (status != STATUS_SUCCESS) {
        return status;
    }
    const std::uint8_t zero_segment[2] = {0, 0};
    status = m_writer.Write(Record(TYPE_EXTENDED_LINEAR, 0, zero_segment, 2));
    std::uint32_t converted = 0;
    std::uint32_t offset = 0;
    std::uint8_t data[RECORD_BYTES];
    while (status == STATUS_SUCCESS && converted < m_count) {
        const std::size_t count = std::min<std::uint32_t>(RECORD_BYTES, m_count - converted);
        for (std::size_t i = 0; i < count && status == STATUS_SUCCESS; ++i) {
            status = m_reader.NextByte(data[i]);
        }
        if (status != STATUS_SUCCESS) {
            break;
        }
        status = m_writer.Write(Record(TYPE_DATA, static_cast<std::uint16_t>(offset), data, count));
        converted += static_cast<std::uint32_t>(count);
        offset += static_cast<std::uint32_t>(count);
        if (status == STATUS_SUCCESS && offset > 0xFFFF) {
            const std::uint8_t segment[2] = {static_cast<std::uint8_t>(converted >> 24),
                                             static_cast<std::uint8_t>(converted >> 16)};
            status = m_writer.Write(Record(TYPE_EXTENDED_LINEAR, 0, segment, 2));
            offset = converted & 0xFFFF;
        }
    }
    if (status == STATUS_SUCCESS) {
        status = m_writer.Write(Record(TYPE_END, 0, nullptr, 0));
    }
    if (status == STATUS_SUCCESS) {
        status = m_writer.Flush();
    }
    return status;
}
