// The flash file system's directory: 32 entries of 4 KiB in the last two
// 64 KiB sectors of the flash. Files are written copy-on-write: a new version
// gets a new entry and new sectors, and the old entry is erased only after
// the new one is committed. One process-wide lock and one process-wide set
// of open entries are shared by every directory and file object.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "CFlashDirectoryEntry.h"
#include "IDirectory.h"

class CCharBuf;
class CCommandList;
class IBlockDevice;
class CProgressNotifier;
class CSectorList;
namespace vrx {
class CMutex;
}

class CFlashDirectory : public IDirectory
{
public:
    static constexpr const char* SOURCE_PATH = "CFlashDirectory";
    static constexpr int ENTRY_COUNT = 32;
    static constexpr std::uint32_t DIRECTORY_BYTES = 0x20000;
    static constexpr std::uint16_t FREE_SECTOR_OFFSET = 4;
    static constexpr std::uint32_t WARNING_REPAIRED = 4;

    explicit CFlashDirectory(IBlockDevice& device);
    ~CFlashDirectory() override;
    CFlashDirectory(const CFlashDirectory&) = delete;
    CFlashDirectory& operator=(const CFlashDirectory&) = delete;

    void CheckAndRepair() override;
    EStatus Exists(const char* name) override;
    EStatus ExistsLoaded(const char* name) override;
    EStatus Delete(const char* name) override;
    EStatus DeleteLoaded(const char* name) override;
    EStatus Dump(CCharBuf& reply) override;
    EStatus ListVersions(CCharBuf& reply) override;
    void RegisterCommands(CCommandList& list) override;

    // Keyword ids and test image names of the flash keywords.
    static constexpr std::uint16_t ID_FLASH_ERASE = 1191;
    static constexpr std::uint16_t ID_FLASH_ERASETESTFPGA = 1192;
    static constexpr std::uint16_t ID_FLASH_ERASETESTPOWERFPGA = 1193;
    static constexpr std::uint16_t ID_FLASH_ERASETESTSFAFPGA = 1194;
    static constexpr std::uint16_t ID_FLASH_ERASETESTFW = 1195;
    static constexpr std::uint16_t ID_FLASH_READ = 1196;

    // FLASH.ERASE: deletes a committed file; otherwise the Exists status.
    EStatus EraseFile(CCharBuf& reply, std::uint16_t count, const char* const* words);
    // Deletes the file when it exists: 0 or the delete status.
    EStatus DeleteIfExists(const char* name);
    EStatus EraseTestPowerFpga();
    // FLASH.READ: prints the committed file's bytes as text.
    EStatus ReadFile(CCharBuf& reply, std::uint16_t count, const char* const* words);

    // (Re)reads all 32 entries; false on failure.
    bool Load();
    // A new version of a file, open for writing: the entry number or -1. An
    // empty sector list is filled by free allocation.
    int CreateEntry(const char* name, const char* version, std::uint32_t size, CSectorList& sectors,
                    CProgressNotifier* progress);
    // Opens or creates a rollover file: the entry number or -1; fills the list.
    int OpenRollover(const char* name, const char* version, std::uint32_t size, CSectorList& sectors);
    // Opens the committed file for reading (checking its data checksum when
    // asked): the entry number or -1.
    int OpenForRead(const char* name, bool verify);
    // Commits a written file, or releases a read or rollover handle.
    EStatus CommitEntry(int entry);
    // Throws a new version away (keeping the old one), or releases a handle.
    EStatus CancelEntry(int entry);
    std::uint32_t FileSize(int entry) const;
    // The loaded entry object (null when absent).
    const CFlashDirectoryEntry* GetEntry(int entry) const;
    // Bit value 4 once CheckAndRepair has reported or removed an entry.
    std::uint32_t GetWarningBits() const { return m_warning_bits; }

    // Process-wide state shared by every directory and file object.
    static vrx::CMutex& Lock();
    static std::uint16_t GetCapacitySectors();
    // Takes the capacity from the device when it is still 0.
    static void SetCapacityFrom(const IBlockDevice& device);
    static void MarkOpened(int entry);
    static void UnmarkOpened(int entry);
    static bool IsOpened(int entry);
    // Back to the program-start state (no capacity, nothing open); for a new
    // drive core, with no file object alive.
    static void ResetSharedState();

private:
    // Reads the 32 entries; an entry whose bytes the device reports unchanged
    // since its last parse is copied from that parse.
    bool LoadUnlocked();
    // The entry of that number, null when it is not loaded.
    CFlashDirectoryEntry* EntryAt(int entry)
    {
        auto& slot = m_entries[static_cast<std::size_t>(entry)];
        return slot ? &*slot : nullptr;
    }
    const CFlashDirectoryEntry* EntryAt(int entry) const
    {
        const auto& slot = m_entries[static_cast<std::size_t>(entry)];
        return slot ? &*slot : nullptr;
    }
    // The first loaded entry of that name that the match accepts; -1 if none.
    template <typename Match>
    int FindEntry(const char* name, Match match) const;
    int FindCommitted(const char* name) const;
    int FindRollover(const char* name) const;
    int FindInUse(const char* name) const;
    bool IsSectorUsed(std::uint16_t sector) const;
    bool CheckSectorList(const CSectorList& sectors, std::uint32_t size, bool any_count) const;
    int AllocateEntry(const char* name, const char* version, std::uint32_t size, bool rollover,
                      CSectorList& sectors, CProgressNotifier* progress);
    EStatus DeleteLoadedUnlocked(const char* name, int log_line);
    void ResetEntry(int entry);
    void RemoveEntries(const bool* selected, const char* label);

    IBlockDevice& m_device;
    std::uint32_t m_address;
    // Held in place: a directory fills all of them on each load.
    std::array<std::optional<CFlashDirectoryEntry>, ENTRY_COUNT> m_entries;
    std::uint32_t m_warning_bits = 0;
};
