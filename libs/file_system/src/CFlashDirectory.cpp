#include "CFlashDirectory.h"

#include <algorithm>
#include <optional>

#include "IBlockDevice.h"
#include "CMutex.h"
#include "CSectorList.h"
#include "Log.h"

namespace {


std::uint16_t g_capacity_sectors = 0;
std::uint32_t g_opened = 0;  // bit i: entry i is open

// The entries of the last parse, shared by all directory objects (each file
// object has its own) under the process-wide lock, each with the content
// version its device gave for the entry's bytes before they were read. A load
// copies every entry whose bytes the device reports unchanged and reads and
// checks only the others: after a file is written, the entries it changed.
// An entry whose parse logs (an unknown protocol, a corruption) is never
// kept, so that it is reported at every load as before.
struct SParsedDirectory
{
    const IBlockDevice* device = nullptr;
    std::uint16_t capacity = 0;
    std::array<std::optional<CFlashDirectoryEntry>, CFlashDirectory::ENTRY_COUNT> entries;
    std::array<std::uint64_t, CFlashDirectory::ENTRY_COUNT> versions{};
};
SParsedDirectory g_parsed;

std::uint32_t SectorsFor(std::uint32_t size)
{
    return static_cast<std::uint32_t>((std::uint64_t{size} + IBlockDevice::SECTOR_SIZE - 1) / IBlockDevice::SECTOR_SIZE);
}

bool IsEntryNumber(int entry)
{
    return entry >= 0 && entry < CFlashDirectory::ENTRY_COUNT;
}

}  // namespace

vrx::CMutex& CFlashDirectory::Lock()
{
    static vrx::CMutex lock(true);
    return lock;
}

std::uint16_t CFlashDirectory::GetCapacitySectors()
{
    return g_capacity_sectors;
}

void CFlashDirectory::SetCapacityFrom(const IBlockDevice& device)
{
    if (g_capacity_sectors == 0) {
        const std::uint32_t sectors = device.GetSize() / IBlockDevice::SECTOR_SIZE;
        g_capacity_sectors = static_cast<std::uint16_t>(sectors > 2 ? sectors - 2 : 0);
    }
}

void CFlashDirectory::MarkOpened(int entry)
{
    if (IsEntryNumber(entry)) {
        g_opened |= 1u << entry;
    }
}

void CFlashDirectory::UnmarkOpened(int entry)
{
    if (IsEntryNumber(entry)) {
        g_opened &= ~(1u << entry);
    }
}

bool CFlashDirectory::IsOpened(int entry)
{
    return IsEntryNumber(entry) && (g_opened & (1u << entry)) != 0;
}

void CFlashDirectory::ResetSharedState()
{
    vrx::CMutexLock lock(Lock());
    g_capacity_sectors = 0;
    g_opened = 0;
    g_parsed.device = nullptr;
}

CFlashDirectory::CFlashDirectory(IBlockDevice& device)
    : m_device(device), m_address(device.GetSize() - DIRECTORY_BYTES)
{
    SetCapacityFrom(device);
}

CFlashDirectory::~CFlashDirectory() = default;

const CFlashDirectoryEntry* CFlashDirectory::GetEntry(int entry) const
{
    return IsEntryNumber(entry) ? EntryAt(entry) : nullptr;
}

std::uint32_t CFlashDirectory::FileSize(int entry) const
{
    const CFlashDirectoryEntry* e = GetEntry(entry);
    return e != nullptr ? e->GetSize() : 0;
}

void CFlashDirectory::ResetEntry(int entry)
{
    m_entries[static_cast<std::size_t>(entry)].emplace(
        m_device, m_address + static_cast<std::uint32_t>(entry) * CFlashDirectoryEntry::ENTRY_SIZE,
        GetCapacitySectors());
}

bool CFlashDirectory::Load()
{
    vrx::CMutexLock lock(Lock());
    return LoadUnlocked();
}

bool CFlashDirectory::LoadUnlocked()
{
    for (auto& entry : m_entries) {
        entry.reset();
    }
    if (m_device.GetSize() <= 0xFFFF) {
        VRX_LOG_AT(959, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "Capacity is corrupted %d ",
                   static_cast<int>(m_device.GetSize()));
        return false;
    }
    if (g_parsed.device != &m_device || g_parsed.capacity != GetCapacitySectors()) {
        for (auto& kept : g_parsed.entries) {
            kept.reset();
        }
        g_parsed.device = &m_device;
        g_parsed.capacity = GetCapacitySectors();
    }
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        const auto index = static_cast<std::size_t>(i);
        auto& kept = g_parsed.entries[index];
        // The version is taken before the bytes are read: a change during
        // the parse makes the kept copy stale at once.
        std::uint64_t version = 0;
        const bool versioned = m_device.GetContentVersion(
            m_address + static_cast<std::uint32_t>(i) * CFlashDirectoryEntry::ENTRY_SIZE,
            CFlashDirectoryEntry::ENTRY_SIZE, version);
        if (versioned && kept && g_parsed.versions[index] == version) {
            m_entries[index].emplace(*kept);
        } else {
            kept.reset();
            ResetEntry(i);
            if (!m_entries[index]->Parse()) {
                for (auto& entry : m_entries) {
                    entry.reset();
                }
                return false;
            }
            const auto state = m_entries[index]->GetState();
            if (versioned && state != CFlashDirectoryEntry::UnknownProtocol &&
                state != CFlashDirectoryEntry::Corrupted) {
                kept.emplace(*m_entries[index]);
                g_parsed.versions[index] = version;
            }
        }
        if (m_entries[index]->GetState() == CFlashDirectoryEntry::WriteOpen) {
            MarkOpened(i);
        }
    }
    return true;
}

template <typename Match>
int CFlashDirectory::FindEntry(const char* name, Match match) const
{
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        const auto& e = m_entries[static_cast<std::size_t>(i)];
        if (e && match(*e) && e->HasName(name)) {
            return i;
        }
    }
    return -1;
}

int CFlashDirectory::FindCommitted(const char* name) const
{
    return FindEntry(name, [](const CFlashDirectoryEntry& e) { return e.GetState() == CFlashDirectoryEntry::Valid; });
}

int CFlashDirectory::FindRollover(const char* name) const
{
    return FindEntry(name,
                     [](const CFlashDirectoryEntry& e) { return e.GetState() == CFlashDirectoryEntry::Rollover; });
}

int CFlashDirectory::FindInUse(const char* name) const
{
    return FindEntry(name, [](const CFlashDirectoryEntry& e) { return e.IsInUse(); });
}

bool CFlashDirectory::IsSectorUsed(std::uint16_t sector) const
{
    for (const auto& e : m_entries) {
        if (e && e->IsInUse() && e->Sectors().Contains(sector)) {
            return true;
        }
    }
    return false;
}

bool CFlashDirectory::CheckSectorList(const CSectorList& sectors, std::uint32_t size, bool any_count) const
{
    if (!any_count && sectors.Size() != SectorsFor(size)) {
        return false;
    }
    for (std::size_t i = 0; i < sectors.Size(); ++i) {
        if (sectors[i] >= GetCapacitySectors()) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (sectors[j] == sectors[i]) {
                return false;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- queries

EStatus CFlashDirectory::Exists(const char* name)
{
    vrx::CMutexLock lock(Lock());
    if (!LoadUnlocked()) {
        return CmdStatus::UnknownFault;
    }
    return (FindCommitted(name) >= 0 || FindRollover(name) >= 0) ? STATUS_SUCCESS : CmdStatus::DataNotFound;
}

EStatus CFlashDirectory::ExistsLoaded(const char* name)
{
    vrx::CMutexLock lock(Lock());
    return (FindCommitted(name) >= 0 || FindRollover(name) >= 0) ? STATUS_SUCCESS : CmdStatus::DataNotFound;
}

EStatus CFlashDirectory::Delete(const char* name)
{
    vrx::CMutexLock lock(Lock());
    if (!LoadUnlocked()) {
        return CmdStatus::UnknownFault;
    }
    return DeleteLoadedUnlocked(name, 163);
}

EStatus CFlashDirectory::DeleteLoaded(const char* name)
{
    vrx::CMutexLock lock(Lock());
    return DeleteLoadedUnlocked(name, 134);
}

EStatus CFlashDirectory::DeleteLoadedUnlocked(const char* name, int log_line)
{
    const int entry = FindCommitted(name);
    if (entry < 0) {
        return CmdStatus::DataNotFound;
    }
    if (IsOpened(entry)) {
        return CmdStatus::UnknownFault;
    }
    if (!m_entries[static_cast<std::size_t>(entry)]->Erase()) {
        VRX_LOG_AT(log_line, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "Delete file %s failed ", name);
        return CmdStatus::NotFinished;
    }
    ResetEntry(entry);
    return 0;
}

// ---------------------------------------------------------------- repair

void CFlashDirectory::RemoveEntries(const bool* selected, const char* label)
{
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        if (!selected[i]) {
            continue;
        }
        m_warning_bits |= WARNING_REPAIRED;
        auto& entry = m_entries[static_cast<std::size_t>(i)];
        if (!entry) {
            VRX_LOG_AT(217, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "%s entry %d is null in the directory", label, i);
            continue;
        }
        VRX_LOG_AT(199, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Info, "%s entry %d detected. Fixing it...", label, i);
        if (entry->Erase()) {
            // An entry left half-written by a power loss is no longer open.
            if (entry->GetState() == CFlashDirectoryEntry::WriteOpen) {
                UnmarkOpened(i);
            }
            VRX_LOG_AT(204, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Info,
                       "%s entry %d has been successfully removed from the directory", label, i);
        } else {
            VRX_LOG_AT(211, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "Fail to erase %s entry %d in flash memory", label, i);
        }
    }
}

void CFlashDirectory::CheckAndRepair()
{
    vrx::CMutexLock lock(Lock());
    if (!LoadUnlocked()) {
        return;
    }
    bool unknown[ENTRY_COUNT] = {};
    bool opened[ENTRY_COUNT] = {};
    bool corrupted[ENTRY_COUNT] = {};
    bool duplicated[ENTRY_COUNT] = {};
    bool any_unknown = false;
    bool any_opened = false;
    bool any_corrupted = false;
    bool any_duplicated = false;
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        switch (m_entries[static_cast<std::size_t>(i)]->GetState()) {
        case CFlashDirectoryEntry::UnknownProtocol: unknown[i] = any_unknown = true; break;
        case CFlashDirectoryEntry::WriteOpen: opened[i] = any_opened = true; break;
        case CFlashDirectoryEntry::Corrupted: corrupted[i] = any_corrupted = true; break;
        default: break;
        }
    }
    // Of two committed versions of one file the older one by write counter
    // goes; 0 follows 253, and on equal counters the lower entry goes.
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        const auto& a = *m_entries[static_cast<std::size_t>(i)];
        if (a.GetState() != CFlashDirectoryEntry::Valid) {
            continue;
        }
        for (int j = 0; j < ENTRY_COUNT; ++j) {
            const auto& b = *m_entries[static_cast<std::size_t>(j)];
            if (j == i || duplicated[i] || duplicated[j] || b.GetState() != CFlashDirectoryEntry::Valid ||
                !b.HasName(a.GetName())) {
                continue;
            }
            const std::uint8_t ci = a.GetWriteCounter();
            const std::uint8_t cj = b.GetWriteCounter();
            int loser;
            if (ci == CFlashDirectoryEntry::COUNTER_MAX && cj == 0) {
                loser = i;
            } else if (cj == CFlashDirectoryEntry::COUNTER_MAX && ci == 0) {
                loser = j;
            } else if (ci > cj) {
                loser = j;
            } else {
                loser = i;
            }
            duplicated[loser] = any_duplicated = true;
        }
    }

    for (int i = 0; i < ENTRY_COUNT; ++i) {
        if (unknown[i]) {
            VRX_LOG_AT(246, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Info, "Entry %d has an unknown protocol", i);
        }
    }
    if (any_unknown) {
        m_warning_bits |= WARNING_REPAIRED;
    }

    bool removed = true;
    if (any_opened) {
        RemoveEntries(opened, "Opened");
    } else if (any_corrupted) {
        RemoveEntries(corrupted, "Corrupted");
    } else if (any_duplicated) {
        RemoveEntries(duplicated, "Duplicated");
    } else {
        removed = false;
    }
    if (removed && !LoadUnlocked()) {
        VRX_LOG_AT(259, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "Fail to read the directory");
    }
}

// ---------------------------------------------------------------- creation

int CFlashDirectory::AllocateEntry(const char* name, const char* version, std::uint32_t size, bool rollover,
                                   CSectorList& sectors, CProgressNotifier* progress)
{
    int entry = -1;
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        if (m_entries[static_cast<std::size_t>(i)]->GetState() == CFlashDirectoryEntry::Empty) {
            entry = i;
            break;
        }
    }
    if (entry < 0) {
        VRX_LOG_AT(406, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "File creation did fail (%s). Directory is full.", name);
        return -1;
    }
    std::uint8_t addressing;
    if (!sectors.Empty()) {
        for (std::size_t i = 0; i < sectors.Size(); ++i) {
            if (IsSectorUsed(sectors[i])) {
                VRX_LOG_AT(415, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "Provided sectors for file %s are not available",
                           name);
                return -1;
            }
        }
        addressing = CFlashDirectoryEntry::Fixed;
    } else {
        const std::uint32_t needed = SectorsFor(size);
        for (int sector = static_cast<int>(GetCapacitySectors()) - 1;
             sector >= FREE_SECTOR_OFFSET && sectors.Size() < needed; --sector) {
            if (!IsSectorUsed(static_cast<std::uint16_t>(sector)) && !sectors.Add(static_cast<std::uint16_t>(sector))) {
                break;
            }
        }
        if (sectors.Size() < needed) {
            sectors.Clear();
            VRX_LOG_AT(433, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "Not enough free sectors to create the file %s ", name);
            return -1;
        }
        addressing = CFlashDirectoryEntry::Free;
    }
    for (std::size_t i = 0; i < sectors.Size(); ++i) {
        if (m_device.EraseSector(sectors[i], progress) != 0) {
            VRX_LOG_AT(914, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "Cannot erase sector %d", static_cast<int>(sectors[i]));
            return -1;
        }
    }
    auto& e = *m_entries[static_cast<std::size_t>(entry)];
    e.SetName(name);
    e.SetSize(size);
    e.Sectors().Assign(sectors);
    e.SetVersion(version);
    e.SetAddressing(addressing);
    e.SetState(rollover ? CFlashDirectoryEntry::Rollover : CFlashDirectoryEntry::WriteOpen);
    if (!e.Write()) {
        VRX_LOG_AT(461, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "Fail to write entry %d in flash memory (%s)", entry, name);
        ResetEntry(entry);
        return -1;
    }
    return entry;
}

int CFlashDirectory::CreateEntry(const char* name, const char* version, std::uint32_t size, CSectorList& sectors,
                                 CProgressNotifier* progress)
{
    vrx::CMutexLock lock(Lock());
    if (!sectors.Empty() && !CheckSectorList(sectors, size, false)) {
        VRX_LOG_AT(478, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "The provided sectors are not consistent");
        return -1;
    }
    if (!LoadUnlocked()) {
        return -1;
    }
    int old_entry = FindInUse(name);
    if (old_entry >= 0) {
        if (m_entries[static_cast<std::size_t>(old_entry)]->GetState() == CFlashDirectoryEntry::Rollover) {
            VRX_LOG_AT(495, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error,
                       "File is a RolloverFile and cannot be overwritten (handle %d, name: %s)", old_entry, name);
            return -1;
        }
        if (IsOpened(old_entry)) {
            VRX_LOG_AT(503, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "File is already opened (handle %d, name %s)",
                       old_entry, name);
            return -1;
        }
        if (!sectors.Empty()) {
            // Fixed sectors: the old version gives up its place first.
            if (!m_entries[static_cast<std::size_t>(old_entry)]->Erase()) {
                VRX_LOG_AT(513, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "Delete file %s failed ", name);
                return -1;
            }
            old_entry = -1;
            if (!LoadUnlocked()) {
                VRX_LOG_AT(520, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "Directory cannot be read");
                return -1;
            }
        }
    }
    const int entry = AllocateEntry(name, version, size, false, sectors, progress);
    if (entry >= 0) {
        MarkOpened(entry);
        if (old_entry >= 0) {
            MarkOpened(old_entry);
        }
    }
    return entry;
}

int CFlashDirectory::OpenRollover(const char* name, const char* version, std::uint32_t size, CSectorList& sectors)
{
    vrx::CMutexLock lock(Lock());
    if (!sectors.Empty() && !CheckSectorList(sectors, size, true)) {
        VRX_LOG_AT(561, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "The provided sectors are not consistent");
        return -1;
    }
    if (!LoadUnlocked()) {
        return -1;
    }
    const int found = FindInUse(name);
    if (found < 0) {
        const int entry = AllocateEntry(name, version, size, true, sectors, nullptr);
        if (entry >= 0) {
            MarkOpened(entry);
        }
        return entry;
    }
    const auto& e = *m_entries[static_cast<std::size_t>(found)];
    if (e.GetState() != CFlashDirectoryEntry::Rollover) {
        VRX_LOG_AT(593, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "Error openning %s as a Logfile - invalid file type", name);
        return -1;
    }
    if (IsOpened(found)) {
        VRX_LOG_AT(586, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "File %s is already opened (handle: %d)", name, found);
        return -1;
    }
    sectors.Assign(e.Sectors());
    MarkOpened(found);
    return found;
}

int CFlashDirectory::OpenForRead(const char* name, bool verify)
{
    vrx::CMutexLock lock(Lock());
    if (!LoadUnlocked()) {
        return -1;
    }
    const int entry = FindCommitted(name);
    if (entry < 0) {
        return -1;
    }
    if (IsOpened(entry)) {
        VRX_LOG_AT(618, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "File is already opened");
        return -1;
    }
    const auto& e = *m_entries[static_cast<std::size_t>(entry)];
    if (verify && e.DataChecksum() != e.GetDataChecksum()) {
        VRX_LOG_AT(626, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "File %s is corrupted in flash memory", name);
        return -1;
    }
    MarkOpened(entry);
    return entry;
}

// ---------------------------------------------------------------- closing

EStatus CFlashDirectory::CommitEntry(int entry)
{
    vrx::CMutexLock lock(Lock());
    CFlashDirectoryEntry* e = IsEntryNumber(entry) ? EntryAt(entry) : nullptr;
    if (e == nullptr) {
        VRX_LOG_AT(648, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "File is not opened %d", entry);
        return CmdStatus::DataNotFound;
    }
    if (e->GetState() != CFlashDirectoryEntry::WriteOpen) {
        UnmarkOpened(entry);
        return 0;
    }
    const int old_entry = FindCommitted(e->GetName());
    std::uint8_t counter = 0;
    if (old_entry >= 0) {
        const unsigned next = m_entries[static_cast<std::size_t>(old_entry)]->GetWriteCounter() + 1u;
        counter = next > CFlashDirectoryEntry::COUNTER_MAX ? 0 : static_cast<std::uint8_t>(next);
    }
    if (!e->Commit(counter)) {
        VRX_LOG_AT(698, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "Unable to close the file in flash directory %d", entry);
        return CmdStatus::NotFinished;
    }
    UnmarkOpened(entry);
    if (old_entry >= 0) {
        UnmarkOpened(old_entry);
        if (!m_entries[static_cast<std::size_t>(old_entry)]->Erase()) {
            VRX_LOG_AT(690, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "Unable to erase the old entry in flash memory %d",
                       entry);
            return CmdStatus::NotFinished;
        }
        ResetEntry(old_entry);
    }
    return 0;
}

EStatus CFlashDirectory::CancelEntry(int entry)
{
    vrx::CMutexLock lock(Lock());
    CFlashDirectoryEntry* e = IsEntryNumber(entry) ? EntryAt(entry) : nullptr;
    if (e == nullptr) {
        VRX_LOG_AT(712, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "File is not opened %d", entry);
        return CmdStatus::DataNotFound;
    }
    if (e->GetState() == CFlashDirectoryEntry::WriteOpen) {
        const int old_entry = FindCommitted(e->GetName());
        if (old_entry >= 0) {
            UnmarkOpened(old_entry);
        }
        if (!e->Erase()) {
            VRX_LOG_AT(730, CFlashDirectory::SOURCE_PATH, Log::Thread, Log::Error, "Cancel failed to erase the entry %d", entry);
            return CmdStatus::NotFinished;
        }
        ResetEntry(entry);
    }
    UnmarkOpened(entry);
    return 0;
}
