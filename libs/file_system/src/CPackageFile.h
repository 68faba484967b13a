// One member of the firmware package presented as a read-only file.
#pragma once

#include <cstdint>
#include <string>

#include "IFile.h"

class CPackageDirectory;

class CPackageFile : public IFile
{
public:
    // Line reader over the member's data in memory; the chunk buffer is not
    // needed.
    class CPackageFileFgetsContext : public IFile::FgetsContext
    {
    public:
        CPackageFileFgetsContext(char* line_buffer, std::uint32_t line_size)
            : m_line(line_buffer), m_line_size(line_size) {}
        char* Fgets(IFile& file, std::uint32_t file_size) override;
        bool IsFailed() const { return m_failed; }
        bool IsEndOfData() const { return m_end_of_data; }

    private:
        const std::uint8_t* m_position = nullptr;
        const std::uint8_t* m_end = nullptr;
        char* m_line;
        std::uint32_t m_line_size;
        bool m_failed = false;
        bool m_end_of_data = false;
    };

    CPackageFile(const CPackageDirectory& directory, const char* name);
    ~CPackageFile() override = default;

    EStatus OpenWithSectors(std::uint8_t, std::uint32_t, const CSectorList&, bool) override { return CmdStatus::UnknownFault; }
    EStatus OpenWithSize(std::uint8_t, std::uint32_t, bool) override { return CmdStatus::UnknownFault; }
    // Mode 0 only: 0, 282 for a missing member, 1 otherwise.
    EStatus Open(std::uint8_t mode, bool verify) override;
    bool IsOpen() const override { return m_size != 0; }
    EStatus Read(std::uint32_t offset, void* buffer, std::uint32_t count) override;
    EStatus Write(std::uint32_t, const void*, std::uint32_t) override { return CmdStatus::UnknownFault; }
    EStatus GetSize(std::uint32_t& size) const override;
    EStatus GetName(char* buffer, std::uint32_t length) const override;
    EStatus GetVersion(char* buffer, std::uint32_t length) const override;
    EStatus GetSectorList(CSectorList&) const override { return CmdStatus::UnknownFault; }
    EStatus Delete() override { return CmdStatus::UnknownFault; }
    EStatus PrintContents(CCharBuf&) override { return CmdStatus::UnknownFault; }
    EStatus Close(bool cancel) override;
    EStatus Exists() override;
    void SetDevice(IBlockDevice&) override {}
    void SetProgressNotifier(CProgressNotifier*) override {}
    char* Fgets(FgetsContext& context) override;
    FgetsContext* NewFgetsContext(char* chunk_buffer, std::uint32_t chunk_size, char* line_buffer,
                                  std::uint32_t line_size) override;

    const std::uint8_t* GetData() const { return m_data; }

private:
    const CPackageDirectory& m_directory;
    std::uint32_t m_size = 0;
    std::string m_name;
    const std::uint8_t* m_data = nullptr;
    char m_version[65] = {};
};
