// A file of the flash file system. Reading opens the committed version;
// writing creates a new version that replaces the old one only when it is
// committed; a rollover file is reopened and written in place.
#pragma once

#include <cstdint>
#include <memory>

#include "CSectorList.h"
#include "IFile.h"

class CFlashDirectory;

class CFlashFile : public IFile
{
public:
    explicit CFlashFile(IBlockDevice& device);
    // An open file is closed: read and rollover handles are released, and a
    // new version still being written is cancelled, so a partly written file
    // never replaces the committed one.
    ~CFlashFile() override;
    CFlashFile(const CFlashFile&) = delete;
    CFlashFile& operator=(const CFlashFile&) = delete;

    EStatus OpenWithSectors(std::uint8_t mode, std::uint32_t size, const CSectorList& sectors, bool verify) override;
    EStatus OpenWithSize(std::uint8_t mode, std::uint32_t size, bool verify) override;
    EStatus Open(std::uint8_t mode, bool verify) override;
    bool IsOpen() const override { return m_handle >= 0; }
    EStatus Read(std::uint32_t offset, void* buffer, std::uint32_t count) override;
    EStatus Write(std::uint32_t offset, const void* data, std::uint32_t count) override;
    EStatus GetSize(std::uint32_t& size) const override;
    EStatus GetName(char* buffer, std::uint32_t length) const override;
    EStatus GetVersion(char* buffer, std::uint32_t length) const override;
    EStatus GetSectorList(CSectorList& sectors) const override;
    EStatus Delete() override;
    // Opens the file for reading (verified) and prints it; the file stays
    // open until the object is closed or destroyed.
    EStatus PrintContents(CCharBuf& reply) override;
    EStatus Close(bool cancel) override;
    EStatus Exists() override;
    void SetDevice(IBlockDevice& device) override;
    void SetProgressNotifier(CProgressNotifier* notifier) override { m_progress = notifier; }
    char* Fgets(FgetsContext& context) override;
    FgetsContext* NewFgetsContext(char* chunk_buffer, std::uint32_t chunk_size, char* line_buffer,
                                  std::uint32_t line_size) override;

    // The name (at most 32 characters) and the version text used when a new
    // version is created (at most 64); refused with 1 while the file is open.
    EStatus SetName(const char* name);
    EStatus SetVersion(const char* version);
    int GetHandle() const { return m_handle; }

private:
    EStatus CheckAllocatedSectors(std::uint32_t offset, std::uint32_t count) const;
    std::uint32_t FlashAddress(std::uint32_t offset) const;
    static EStatus CopyOut(const char* text, char* buffer, std::uint32_t length, bool open);

    IBlockDevice* m_device;
    CProgressNotifier* m_progress = nullptr;
    std::unique_ptr<CFlashDirectory> m_directory;
    std::uint8_t m_mode = ModeRead;
    int m_handle = -1;
    std::uint32_t m_size = 0;
    char m_name[33] = {};
    char m_version[65] = {};
    CSectorList m_sectors;
};
