// The directory dump, the version list and the flash keywords of the flash
// file system's directory.
#include <algorithm>
#include <cstring>
#include <memory>

#include "CActionCommand.h"
#include "CCharBuf.h"
#include "CCommandList.h"
#include "CFlashDirectory.h"
#include "CInfoCommand.h"
#include "CMutex.h"
#include "CmdStatus.h"
#include "IBlockDevice.h"
#include "IFile.h"
#include "IFileFactory.h"

namespace {

constexpr const char* CRLF = "\r\n";
constexpr std::uint32_t ACCESS_SUPERUSER = static_cast<std::uint32_t>(ATT_SUPERUSER >> 32);

}  // namespace

bool CFlashDirectoryEntry::Dump(CCharBuf& reply, int number, std::uint32_t& sector_count) const
{
    reply << "Entry: " << static_cast<std::int32_t>(number) << CRLF;
    switch (m_state) {
    case Empty: reply << "\t\tState: Empty\r\n"; return false;
    case Corrupted: reply << "\t\tState: Entry corrupted\r\n"; return false;
    case UnknownProtocol:
        reply << "\t\tState: Unknown protocol\r\n"
              << "\t\tMajor version: " << static_cast<std::uint32_t>(m_major) << CRLF
              << "\t\tMinor version: " << static_cast<std::uint32_t>(m_minor) << CRLF;
        return false;
    default: break;
    }
    reply << "\t\tName: " << m_name << CRLF << "\t\tMajor version: " << static_cast<std::uint32_t>(m_major) << CRLF
          << "\t\tMinor version: " << static_cast<std::uint32_t>(m_minor) << CRLF
          << "\t\tSize: " << m_size << CRLF << "\t\tFile Version: " << m_version << CRLF
          << "\t\tWrite Counter: " << static_cast<std::uint32_t>(m_write_counter) << CRLF
          << (m_addressing == Fixed ? "\t\tAddressing: fixed\r\n" : "\t\tAddressing: free\r\n")
          << (m_state == WriteOpen ? "\t\tState: Write Open\r\n"
              : m_state == Valid   ? "\t\tState: Valid\r\n"
                                   : "\t\tState: Rollover\r\n");
    sector_count = static_cast<std::uint32_t>(m_sectors.Size());
    reply << "\t\tSectors [" << sector_count << "]: ";
    for (std::size_t i = 0; i < m_sectors.Size(); ++i) {
        reply << static_cast<std::uint32_t>(m_sectors[i]) << " ";
    }
    reply << CRLF;
    return true;
}

EStatus CFlashDirectory::Dump(CCharBuf& reply)
{
    CCharBuf::CNumberFormatGuard decimal(reply, CCharBuf::kModeDecimal);
    vrx::CMutexLock lock(Lock());
    reply << "**************** Dump directory ****************\r\n"
          << "Major version: " << static_cast<std::uint32_t>(CFlashDirectoryEntry::MAJOR_VERSION)
          << ", Minor version: " << static_cast<std::uint32_t>(CFlashDirectoryEntry::MINOR_VERSION) << CRLF
          << "Number of sectors used for directory: " << static_cast<std::uint32_t>(DIRECTORY_BYTES / IBlockDevice::SECTOR_SIZE) << CRLF
          << "Max directory entries: " << static_cast<std::uint32_t>(ENTRY_COUNT) << CRLF
          << "File system capacity in sectors: " << static_cast<std::uint32_t>(GetCapacitySectors()) << CRLF
          << "Flash directory sector offset to free addressing: " << static_cast<std::uint32_t>(FREE_SECTOR_OFFSET)
          << CRLF;
    if (!LoadUnlocked()) {
        reply << "Fail to read directory\r\n";
        return CmdStatus::UnknownFault;
    }
    std::uint32_t used = 0;
    std::uint32_t sectors = 0;
    for (int i = 0; i < ENTRY_COUNT; ++i) {
        std::uint32_t count = 0;
        if (m_entries[static_cast<std::size_t>(i)] && m_entries[static_cast<std::size_t>(i)]->Dump(reply, i, count)) {
            ++used;
            sectors += count;
        }
    }
    reply << "Total Entries Used: " << used << CRLF << "Total Sectors Used: " << sectors << CRLF;
    return 0;
}

EStatus CFlashDirectory::ListVersions(CCharBuf& reply)
{
    vrx::CMutexLock lock(Lock());
    if (!LoadUnlocked()) {
        return CmdStatus::UnknownFault;
    }
    for (const auto& entry : m_entries) {
        if (!entry || entry->GetState() != CFlashDirectoryEntry::Valid) {
            continue;
        }
        reply << entry->GetName() << " (Control board): ";
        if (entry->GetVersion()[0] == '\0') {
            reply << "Unversioned\r\n";
        } else {
            reply << entry->GetVersion() << CRLF;
        }
    }
    return 0;
}

EStatus CFlashDirectory::DeleteIfExists(const char* name)
{
    if (Exists(name) != 0) {
        return 0;
    }
    return Delete(name);
}

EStatus CFlashDirectory::EraseTestPowerFpga()
{
    const EStatus status = DeleteIfExists("FpgaPowerTest");
    if (status != 0) {
        return status;
    }
    return DeleteIfExists("FpgaPowerS7Test");
}

EStatus CFlashDirectory::EraseFile(CCharBuf& /*reply*/, std::uint16_t count, const char* const* words)
{
    if (count != 1 || words[0] == nullptr) {
        return CmdStatus::WrongArgumentCount;
    }
    const EStatus exists = Exists(words[0]);
    if (exists != 0) {
        return exists;
    }
    return Delete(words[0]);
}

EStatus CFlashDirectory::ReadFile(CCharBuf& reply, std::uint16_t count, const char* const* words)
{
    if (count != 1) {
        return CmdStatus::WrongArgumentCount;
    }
    const char* name = words[0];
    if (name == nullptr || name[0] == '\0' || std::strlen(name) > CFlashDirectoryEntry::NAME_SIZE) {
        return CmdStatus::InvalidData;
    }
    std::unique_ptr<IFile> file = IFileFactory::CreateFile(m_device, name);
    if (!file) {
        return CmdStatus::NotEnoughMemory;
    }
    return file->PrintContents(reply);
}

void CFlashDirectory::RegisterCommands(CCommandList& list)
{
    list.RegisterCommand(new CInfoCommandWithArguments<CFlashDirectory>(
        ID_FLASH_ERASE, "FLASH.ERASE", this, &CFlashDirectory::EraseFile, 1, 1, ATT_HIGH_PRODUCTION));

    using CEraseTest = CSimpleActionCommandDataWithArg<CFlashDirectory, const char*>;
    list.RegisterCommand(CActionCommand::MakeSingleInstance(
        ID_FLASH_ERASETESTFPGA, "FLASH.ERASETESTFPGA", ATT_NOLIST,
        std::make_shared<CEraseTest>(this, &CFlashDirectory::DeleteIfExists, "FpgaCtrlTest")));
    list.RegisterCommand(CActionCommand::MakeSingleInstance(
        ID_FLASH_ERASETESTPOWERFPGA, "FLASH.ERASETESTPOWERFPGA", ATT_NOLIST,
        std::make_shared<CSimpleActionCommandData<CFlashDirectory>>(this, &CFlashDirectory::EraseTestPowerFpga)));
    list.RegisterCommand(CActionCommand::MakeSingleInstance(
        ID_FLASH_ERASETESTSFAFPGA, "FLASH.ERASETESTSFAFPGA", ATT_NOLIST,
        std::make_shared<CEraseTest>(this, &CFlashDirectory::DeleteIfExists, "FpgaSfaTest")));
    list.RegisterCommand(CActionCommand::MakeSingleInstance(
        ID_FLASH_ERASETESTFW, "FLASH.ERASETESTFW", ATT_NOLIST,
        std::make_shared<CEraseTest>(this, &CFlashDirectory::DeleteIfExists, "FwCtrlTest")));

    list.RegisterCommand(new CInfoCommandWithArguments<CFlashDirectory>(
        ID_FLASH_READ, "FLASH.READ", this, &CFlashDirectory::ReadFile, 1, 1, ACCESS_SUPERUSER));
}
