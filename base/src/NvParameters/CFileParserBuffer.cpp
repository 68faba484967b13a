#include "CFileParserBuffer.h"

namespace NvParameters {

CFileParserBuffer::CFileParserBuffer()
{
    m_data.reserve(INITIAL_CAPACITY);
}

EStatus CFileParserBuffer::ReadLine(const char*& line)
{
    if (!m_line.empty() && m_line.back() == '\0') {
        m_line.clear();
    }
    while (m_read_position < m_data.size()) {
        const char c = m_data[m_read_position++];
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            m_line.push_back('\0');
            line = m_line.data();
            return STATUS_SUCCESS;
        }
        m_line.push_back(c);
    }
    line = nullptr;
    return CmdStatus::NvFileIncomplete;
}

void CFileParserBuffer::Reset()
{
    m_read_position = 0;
    m_data.clear();
    m_line.clear();
    ResetHeaderSearch();
}

void CFileParserBuffer::Append(const void* bytes, std::size_t count)
{
    const auto* begin = static_cast<const char*>(bytes);
    m_data.insert(m_data.end(), begin, begin + count);
}

}  // namespace NvParameters
