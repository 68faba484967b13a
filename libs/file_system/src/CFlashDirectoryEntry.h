// One 4 KiB entry of the flash directory: it names a file, gives its size,
// version text and checksums, and lists its 64 KiB sectors. Each entry sits
// in its own 4 KiB subsector so it can be erased and rewritten alone.
#pragma once

#include <cstdint>

#include "CSectorList.h"
#include "EStatus.h"

class CCharBuf;
class IBlockDevice;
class CProgressNotifier;

class CFlashDirectoryEntry
{
public:
    static constexpr std::uint32_t ENTRY_SIZE = 4096;
    static constexpr std::uint16_t MAJOR_VERSION = 2;
    static constexpr std::uint16_t MINOR_VERSION = 0;
    static constexpr std::uint32_t NAME_SIZE = 32;
    static constexpr std::uint32_t VERSION_SIZE = 64;
    static constexpr std::uint8_t COUNTER_WRITE_OPEN = 0xFF;
    static constexpr std::uint8_t COUNTER_ROLLOVER = 0xFE;
    static constexpr std::uint8_t COUNTER_MAX = 253;

    // Byte offsets of the entry image.
    static constexpr std::uint32_t OFF_HEADER_CHECKSUM = 0;
    static constexpr std::uint32_t OFF_MAJOR = 2;
    static constexpr std::uint32_t OFF_MINOR = 4;
    static constexpr std::uint32_t OFF_NAME = 6;
    static constexpr std::uint32_t OFF_VERSION = 38;
    static constexpr std::uint32_t OFF_SIZE = 102;
    static constexpr std::uint32_t OFF_DATA_CHECKSUM = 106;
    static constexpr std::uint32_t OFF_ADDRESSING = 108;
    static constexpr std::uint32_t OFF_COUNTER = 109;
    static constexpr std::uint32_t OFF_SECTORS = 512;

    enum EState : std::uint8_t
    {
        Empty = 0,
        WriteOpen = 1,
        Valid = 2,
        Rollover = 3,
        Corrupted = 4,
        UnknownProtocol = 5
    };

    enum EAddressing : std::uint8_t
    {
        Free = 0,
        Fixed = 1
    };

    CFlashDirectoryEntry(IBlockDevice& device, std::uint32_t address, std::uint16_t sector_capacity);
    virtual ~CFlashDirectoryEntry() = default;

    // Reads the entry from flash and decides its state; only on an empty
    // entry object. False when the flash cannot be read.
    bool Parse();
    // Erases the entry's subsector.
    bool Erase();
    // Erases the subsector and writes the entry's image (state 3 as a
    // rollover entry, anything else as being written).
    bool Write();
    // Makes a written entry committed: stores the data checksum and the write
    // counter and rewrites the entry. False on a flash failure (logged).
    bool Commit(std::uint8_t write_counter);
    // Prints the entry as the directory dump shows it; true for an entry in
    // use (write open, valid, rollover) with its sector count.
    bool Dump(CCharBuf& reply, int number, std::uint32_t& sector_count) const;
    // Fletcher-16 over the file's data, chained sector by sector; 0xFFFF when
    // the data cannot be read.
    std::uint16_t DataChecksum() const;
    // Fletcher-16 over bytes 2 to 4095 of an entry image.
    static std::uint16_t HeaderChecksum(const std::uint8_t* image);

    EState GetState() const { return m_state; }
    void SetState(EState state) { m_state = state; }
    std::uint32_t GetAddress() const { return m_address; }
    std::uint32_t GetSubsector() const { return m_subsector; }
    std::uint32_t GetSize() const { return m_size; }
    void SetSize(std::uint32_t size) { m_size = size; }
    std::uint16_t GetMajorVersion() const { return m_major; }
    std::uint16_t GetMinorVersion() const { return m_minor; }
    std::uint16_t GetHeaderChecksum() const { return m_header_checksum; }
    std::uint16_t GetDataChecksum() const { return m_data_checksum; }
    CSectorList& Sectors() { return m_sectors; }
    const CSectorList& Sectors() const { return m_sectors; }
    const char* GetName() const { return m_name; }
    void SetName(const char* name);
    const char* GetVersion() const { return m_version; }
    void SetVersion(const char* version);
    std::uint8_t GetWriteCounter() const { return m_write_counter; }
    std::uint8_t GetAddressing() const { return m_addressing; }
    void SetAddressing(std::uint8_t addressing) { m_addressing = addressing; }
    // Equal names over the first 32 characters, case-sensitive.
    bool HasName(const char* name) const;
    bool IsInUse() const { return m_state == WriteOpen || m_state == Valid || m_state == Rollover; }

private:
    IBlockDevice& m_device;
    EState m_state = Empty;
    std::uint32_t m_address;
    std::uint32_t m_subsector;
    std::uint32_t m_size = 0;
    std::uint16_t m_major = MAJOR_VERSION;
    std::uint16_t m_minor = MINOR_VERSION;
    std::uint16_t m_header_checksum = 0xFFFF;
    std::uint16_t m_data_checksum = 0xFFFF;
    CSectorList m_sectors;
    char m_name[NAME_SIZE + 1] = {};
    char m_version[VERSION_SIZE + 1] = {};
    std::uint8_t m_write_counter = 0;
    std::uint8_t m_addressing = Free;
};
