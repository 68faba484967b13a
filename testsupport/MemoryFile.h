// A read-only stored file held in memory, for readers of model and data
// files: reads inside its bytes succeed, reads past them answer 111 as the
// flash files do, and lines come through the flash files' line reader.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "FlashFileFgetsContext.h"
#include "IFile.h"

class MemoryFile : public IFile
{
public:
    explicit MemoryFile(std::string bytes) : m_bytes(std::move(bytes)) {}
    explicit MemoryFile(const std::vector<std::uint8_t>& bytes) : m_bytes(bytes.begin(), bytes.end()) {}

    // Reads that reach this offset fail with status 5 (a broken medium).
    void FailReadsFrom(std::uint32_t offset) { m_fail_from = offset; }

    EStatus OpenWithSectors(std::uint8_t, std::uint32_t, const CSectorList&, bool) override { return CmdStatus::UnknownFault; }
    EStatus OpenWithSize(std::uint8_t, std::uint32_t, bool) override { return CmdStatus::UnknownFault; }
    EStatus Open(std::uint8_t, bool) override
    {
        m_open = true;
        return 0;
    }
    bool IsOpen() const override { return m_open; }
    EStatus Read(std::uint32_t offset, void* buffer, std::uint32_t count) override
    {
        if (std::uint64_t{offset} + count > m_bytes.size()) {
            return CmdStatus::InvalidByteCount;
        }
        if (std::uint64_t{offset} + count > m_fail_from) {
            return CmdStatus::TooManyCharacters;
        }
        std::memcpy(buffer, m_bytes.data() + offset, count);
        return 0;
    }
    EStatus Write(std::uint32_t, const void*, std::uint32_t) override { return CmdStatus::InvalidAccess; }
    EStatus GetSize(std::uint32_t& size) const override
    {
        size = static_cast<std::uint32_t>(m_bytes.size());
        return 0;
    }
    EStatus GetName(char*, std::uint32_t) const override { return CmdStatus::UnknownFault; }
    EStatus GetVersion(char*, std::uint32_t) const override { return CmdStatus::UnknownFault; }
    EStatus GetSectorList(CSectorList&) const override { return CmdStatus::UnknownFault; }
    EStatus Delete() override { return CmdStatus::UnknownFault; }
    EStatus PrintContents(CCharBuf&) override { return CmdStatus::UnknownFault; }
    EStatus Close(bool) override
    {
        m_open = false;
        return 0;
    }
    EStatus Exists() override { return 0; }
    void SetDevice(IBlockDevice&) override {}
    void SetProgressNotifier(CProgressNotifier*) override {}
    char* Fgets(FgetsContext& context) override
    {
        return context.Fgets(*this, static_cast<std::uint32_t>(m_bytes.size()));
    }
    FgetsContext* NewFgetsContext(char* chunk_buffer, std::uint32_t chunk_size, char* line_buffer,
                                  std::uint32_t line_size) override
    {
        return new FlashFileFgetsContext(chunk_buffer, chunk_size, line_buffer, line_size);
    }

private:
    std::string m_bytes;
    std::uint64_t m_fail_from = UINT64_MAX;
    bool m_open = false;
};
