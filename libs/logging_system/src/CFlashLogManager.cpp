#include "CFlashLogManager.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "CActionCommand.h"
#include "CCharBuf.h"
#include "CCommandList.h"
#include "CInfoCommand.h"
#include "CLogEntryFromThread.h"
#include "CLogReader.h"
#include "CLogReaderFlash.h"
#include "CSectorList.h"
#include "CWriteOnlyCommand.h"
#include "IFile.h"
#include "Log.h"

namespace {

constexpr const char* FLASH_LOG_MANAGER_LOG_PATH = "CFlashLogManager";
// The filter's source words; the level words are the log's own level names.
constexpr const char* SOURCE_NAMES[] = {"ISR", "Thread", "SMM", "Fieldbus"};

// The four sets of the LOG.LIST filter, one bit per level or source.
struct SListFilter
{
    std::uint32_t include_levels = 0;
    std::uint32_t exclude_levels = 0;
    std::uint32_t include_sources = 0;
    std::uint32_t exclude_sources = 0;

    bool Passes(std::uint8_t level, std::uint8_t source) const
    {
        if ((include_levels | exclude_levels | include_sources | exclude_sources) == 0) {
            return true;
        }
        const std::uint32_t level_bit = level < 32 ? 1u << level : 0u;
        const std::uint32_t source_bit = source < 32 ? 1u << source : 0u;
        if ((exclude_sources & source_bit) != 0 || (exclude_levels & level_bit) != 0) {
            return false;
        }
        return (include_sources & source_bit) != 0 || (include_levels & level_bit) != 0;
    }
};

int FindSource(const char* word)
{
    for (int i = 0; i < 4; ++i) {
        if (std::strcmp(word, SOURCE_NAMES[i]) == 0) {
            return i;
        }
    }
    return -1;
}

int FindLevel(const char* word)
{
    for (std::uint8_t level = 0; level < Log::LEVEL_COUNT; ++level) {
        if (std::strcmp(word, Log::LevelName(level)) == 0) {
            return level;
        }
    }
    return -1;
}

}  // namespace

CFlashLogManager::CFlashLogManager(IBlockDevice& device) : CFlashRecordManager(device, FILE_NAME, FILE_VERSION, OPEN_MODE)
{
}

EStatus CFlashLogManager::LogMessage(const char* text)
{
    VRX_LOG_AT(162, FLASH_LOG_MANAGER_LOG_PATH, Log::Thread, Log::Info, "%s", text != nullptr ? text : "");
    return 0;
}

EStatus CFlashLogManager::List(CCharBuf& reply, std::uint16_t count, const char* const* words)
{
    SListFilter filter;
    for (std::uint16_t w = 0; w < count; ++w) {
        const char* word = words[w] != nullptr ? words[w] : "";
        const bool exclude = word[0] == '!';
        if (exclude) {
            ++word;
        }
        const int level = FindLevel(word);
        const int source = level < 0 ? FindSource(word) : -1;
        if (level >= 0) {
            (exclude ? filter.exclude_levels : filter.include_levels) |= 1u << level;
        } else if (source >= 0) {
            (exclude ? filter.exclude_sources : filter.include_sources) |= 1u << source;
        } else {
            return STATUS_WRONG_ARGUMENT;
        }
    }

    vrx::CMutexLock lock(GetMutex());
    IFile* file = GetFile();
    CSectorList sectors(0xFFFF);
    // A closed file answers for itself: it logs and refuses the list.
    const EStatus list_status = file != nullptr ? file->GetSectorList(sectors) : EStatus{CmdStatus::InvalidAccess};
    if (list_status != 0) {
        VRX_LOG_AT(90, FLASH_LOG_MANAGER_LOG_PATH, Log::Thread, Log::Error, "Unable to read the sector list (status %d)",
                   static_cast<int>(list_status));
        return list_status;
    }
    const auto sector_count = static_cast<std::uint32_t>(sectors.Size());
    std::uint32_t k = GetWritePosition() != 0 ? GetWritePosition() / IBlockDevice::SECTOR_SIZE + 1 : 0;
    auto entry = std::make_unique<CLogEntryFromThread>();
    char text[256];
    for (std::uint32_t visited = 0; visited < sector_count; ++visited, ++k) {
        if (k >= sector_count) {
            k = 0;
        }
        const std::uint8_t status = SectorStatus(k);
        if (status != SectorInUse && status != SectorFull) {
            continue;
        }
        const EStatus read_status = ReadSector(k);
        if (read_status != 0) {
            return read_status;
        }
        const std::uint8_t* data = GetSectorBuffer();
        std::uint32_t i = 0;
        while (i < DATA_BYTES) {
            if (data[i] != CLogEntry::RECORD_MARKER) {
                ++i;
                continue;
            }
            const std::uint32_t left = DATA_BYTES - i;
            const std::uint8_t* record = data + i;
            std::uint32_t lost = 0;
            if (CLogReaderFlash::ParseOverrunRecord(record, left, lost)) {
                std::snprintf(text, sizeof(text), CLogReader::OVERRUN_FORMAT, static_cast<int>(lost));
                reply << text;
                i += CLogReaderFlash::OVERRUN_LENGTH;
                continue;
            }
            if (entry->Deserialize(record, left) && filter.Passes(entry->GetLevel(), entry->GetSource())) {
                CLogEntry::Format(*entry, text);
                reply << text;
                i += record[1];
                continue;
            }
            ++i;
        }
    }
    return 0;
}

void CFlashLogManager::RegisterCommands(CCommandList& list)
{
    list.RegisterCommand(CActionCommand::MakeSingleInstance(
        ID_LOG_CLEAR, "LOG.CLEAR", ATT_NOLIST,
        std::make_shared<CSimpleActionCommandData<CFlashLogManager>>(this, &CFlashLogManager::Clear)));

    auto* list_command = new CInfoCommandWithArguments<CFlashLogManager>(
        ID_LOG_LIST, "LOG.LIST", this, &CFlashLogManager::List, 0, LIST_MAX_WORDS);
    list_command->AddFlags(ATT_NOLIST);
    list.RegisterCommand(list_command);

    list.RegisterCommand(MakeSingleInstanceCommand<CWriteOnlyCommand<const char*>>(
        ID_LOG_MESSAGE, "LOG.MESSAGE", ATT_NOLIST, 0u, std::uint8_t{0},
        std::make_shared<CSetCmdDataReturnEStatus<CFlashLogManager, const char*>>(this, &CFlashLogManager::LogMessage),
        std::make_shared<CCommandLimitsCharData<const char*>>(MESSAGE_MAX_LENGTH)));
}
