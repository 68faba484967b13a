#include "FlashFileFgetsContext.h"

#include <algorithm>
#include <cstring>

#include "Log.h"

namespace {
constexpr const char* FLASH_FILE_FGETS_CONTEXT_LOG_PATH = "FlashFileFgetsContext";
}

FlashFileFgetsContext::FlashFileFgetsContext(char* chunk_buffer, std::uint32_t chunk_size, char* line_buffer,
                                             std::uint32_t line_size)
    : m_chunk_capacity(chunk_buffer != nullptr ? chunk_size : 0),
      m_line_size(line_buffer != nullptr ? line_size : 0),
      m_chunk(chunk_buffer),
      m_line(line_buffer)
{
    if (m_chunk_capacity == 0 || m_line_size == 0) {
        m_state = Failed;
    }
}

char* FlashFileFgetsContext::Fgets(IFile& file, std::uint32_t file_size)
{
    if (m_state == EndOfFile || m_state == Failed) {
        return nullptr;
    }
    m_line[0] = '\0';
    std::uint32_t used = 0;
    const std::uint32_t room = m_line_size - 1;
    for (;;) {
        if (m_state == ReadChunk) {
            const std::uint32_t left = file_size > m_file_offset ? file_size - m_file_offset : 0;
            const std::uint32_t n = std::min(m_chunk_capacity, left);
            if (n == 0) {
                m_state = EndOfFile;
                m_status = 2;
                // The last line of a file need not end with a line end.
                return used != 0 ? m_line : nullptr;
            }
            const EStatus status = file.Read(m_file_offset, m_chunk, n);
            if (status != 0) {
                VRX_LOG_AT(94, FLASH_FILE_FGETS_CONTEXT_LOG_PATH, Log::Thread, Log::Error, "Fgets read error [%d]", static_cast<int>(status));
                m_status = status;
                m_state = Failed;
                return nullptr;
            }
            m_file_offset += n;
            m_chunk_bytes = n;
            m_position = 0;
            m_state = ChunkLoaded;
        }
        if (m_position >= m_chunk_bytes) {
            m_state = ReadChunk;
            continue;
        }
        const char* start = m_chunk + m_position;
        const std::uint32_t rest = m_chunk_bytes - m_position;
        const void* newline = std::memchr(start, '\n', rest);
        if (newline != nullptr) {
            const std::uint32_t length = static_cast<std::uint32_t>(static_cast<const char*>(newline) - start) + 1;
            if (length > room - used) {
                VRX_LOG_AT(70, FLASH_FILE_FGETS_CONTEXT_LOG_PATH, Log::Thread, Log::Info, "Fgets found overlong line.");
                m_status = 5;
                m_state = Failed;
                return nullptr;
            }
            std::memcpy(m_line + used, start, length);
            used += length;
            m_line[used] = '\0';
            m_position += length;
            return m_line;
        }
        if (rest > room - used) {
            VRX_LOG_AT(55, FLASH_FILE_FGETS_CONTEXT_LOG_PATH, Log::Thread, Log::Info, "Fgets didn't find EOL");
            m_status = 2;
            m_state = Failed;
            return nullptr;
        }
        std::memcpy(m_line + used, start, rest);
        used += rest;
        m_line[used] = '\0';
        m_state = ReadChunk;
    }
}
