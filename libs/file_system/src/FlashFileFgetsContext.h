// Line reader of a flash file: reads the file in chunks into the caller's
// chunk buffer and hands out one line at a time in the caller's line buffer.
#pragma once

#include <cstdint>

#include "EStatus.h"
#include "IFile.h"

class FlashFileFgetsContext : public IFile::FgetsContext
{
public:
    enum EState : std::uint8_t
    {
        ReadChunk = 0,
        EndOfFile = 1,
        ChunkLoaded = 2,
        Failed = 3
    };

    FlashFileFgetsContext(char* chunk_buffer, std::uint32_t chunk_size, char* line_buffer, std::uint32_t line_size);

    char* Fgets(IFile& file, std::uint32_t file_size) override;

    EState GetState() const { return m_state; }
    EStatus GetStatus() const { return m_status; }

private:
    EState m_state = ReadChunk;
    EStatus m_status = 0;
    std::uint32_t m_chunk_capacity;
    std::uint32_t m_line_size;
    std::uint32_t m_file_offset = 0;
    std::uint32_t m_chunk_bytes = 0;
    std::uint32_t m_position = 0;
    char* m_chunk;
    char* m_line;
};
