#include "CModuleMasterFlash.h"

#include "AssertException.h"
#include "CCharBuf.h"
#include "CFpgaModuleMasterFlash.h"
#include "CModuleMaster.h"
#include "CModuleMasterFlashDriver.h"
#include "CmdStatus.h"
#include "Log.h"

namespace {
constexpr const char* MODULE_MASTER_FLASH_LOG_PATH = "platform/zynq/zynq_lib/src/CModuleMasterFlash";
constexpr std::uint32_t MODULE_MASTER_FLASH_UNLOCK_FIRST = 0x55;
constexpr std::uint32_t MODULE_MASTER_FLASH_UNLOCK_SECOND = 0xAA;
constexpr std::uint32_t MODULE_MASTER_FLASH_ARGUMENT_RESIDENT = 1;
constexpr std::uint32_t MODULE_MASTER_FLASH_ARGUMENT_OPERATIONAL = 3;
constexpr std::uint32_t ARGUMENT_RESIDENT_HARD = 4;

bool ShowsResident(std::uint32_t identifier)
{
    return (identifier & CModuleMasterFlash::RESIDENT_BITS) != 0;
}
}  // namespace

CModuleMasterFlash::CModuleMasterFlash(CModuleMaster& master, CFpgaModuleMasterFlash& command_interface)
    : m_master(master),
      m_interface(command_interface),
      m_driver(std::make_unique<CModuleMasterFlashDriver>(command_interface))
{
}

CModuleMasterFlash::~CModuleMasterFlash() = default;

bool CModuleMasterFlash::IsResidentRunning() const
{
    return m_fpga_identifier != 0 && ShowsResident(m_fpga_identifier);
}

bool CModuleMasterFlash::IsAccessActive() const { return m_interface.IsActive(); }

EStatus CModuleMasterFlash::InitializeFlashDriver()
{
    const EStatus status = m_driver->Initialize();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Failed initializing flash driver %d", static_cast<int>(status));
    }
    return status;
}

EStatus CModuleMasterFlash::BeginFlashAccess()
{
    m_master.DisableRun();
    const EStatus status = m_master.SetRequestEnabled(false);
    m_interface.SetActive(true);
    m_interface.SetInterfaceEnable(true);
    return status;
}

void CModuleMasterFlash::EndFlashAccess()
{
    m_interface.SetInterfaceEnable(false);
    m_interface.SetActive(false);
    (void)m_master.SetRequestEnabled(true);
}

EStatus CModuleMasterFlash::Reconfigure(ReconfigureType target, bool hard)
{
    VRX_ASSERT_AT(target == Resident || target == Operational, MODULE_MASTER_FLASH_LOG_PATH, 261);
    EStatus status = m_driver->SendCommand(CModuleMasterFlashDriver::CMD_UNLOCK, MODULE_MASTER_FLASH_UNLOCK_FIRST);
    if (status == STATUS_SUCCESS) {
        status = m_driver->SendCommand(CModuleMasterFlashDriver::CMD_UNLOCK, MODULE_MASTER_FLASH_UNLOCK_SECOND);
    }
    if (status != STATUS_SUCCESS) {
        VRX_LOG(MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Reconfigure failed unlocking commands %d", static_cast<int>(status));
        EndFlashAccess();
        return status;
    }
    const std::uint32_t argument = target == Operational ? MODULE_MASTER_FLASH_ARGUMENT_OPERATIONAL
                                   : hard                ? ARGUMENT_RESIDENT_HARD
                                                         : MODULE_MASTER_FLASH_ARGUMENT_RESIDENT;
    status = m_driver->SendCommand(CModuleMasterFlashDriver::CMD_RECONFIGURE, argument);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Reconfigure %d command failed %d", static_cast<int>(target),
                static_cast<int>(status));
    }
    EndFlashAccess();
    m_reconfigure_notifier.Notify(target);
    if (m_fpga_identifier == 0) {
        return CmdStatus::WrongOperationMode;
    }
    const bool resident = ShowsResident(m_fpga_identifier);
    return (target == Operational) != resident ? STATUS_SUCCESS : CmdStatus::WrongOperationMode;
}

EStatus CModuleMasterFlash::ReconfigureResident()
{
    m_status_flags &= ~FLAG_RESIDENT_FAILED;
    if (IsResidentRunning()) {
        return STATUS_SUCCESS;
    }
    VRX_LOG(MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Debug, "------- Reconfigure Resident");
    const EStatus status = Reconfigure(Resident, false);
    if (status != STATUS_SUCCESS) {
        m_status_flags |= FLAG_RESIDENT_FAILED;
        VRX_LOG(MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Failed reconfiguring into Resident %d", static_cast<int>(status));
    }
    return status;
}

EStatus CModuleMasterFlash::ReconfigureOperational()
{
    m_status_flags &= ~FLAG_OPERATIONAL_FAILED;
    if (m_fpga_identifier != 0 && !ShowsResident(m_fpga_identifier)) {
        return STATUS_SUCCESS;
    }
    VRX_LOG(MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Debug, "------- Reconfigure Operational");
    const EStatus status = Reconfigure(Operational, false);
    if (status != STATUS_SUCCESS) {
        m_status_flags |= FLAG_OPERATIONAL_FAILED;
        VRX_LOG(MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Failed reconfiguring into Operational %d",
                static_cast<int>(status));
        if (IsResidentRunning()) {
            VRX_LOG(MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Info, "Fallback into resident success");
            (void)BeginFlashAccess();
            const EStatus hard = Reconfigure(Resident, true);
            VRX_LOG(MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Info, "Hard reconfigure - status %d", static_cast<int>(hard));
        } else {
            VRX_LOG(MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Error,
                    "Failed to fallback into resident following Operational reconfigure fail");
        }
    }
    return status;
}

bool CModuleMasterFlash::RegisterReconfigureObserver(std::function<void(ReconfigureType)> observer)
{
    if (m_reconfigure_notifier.GetCount() >= OBSERVER_CAPACITY) {
        return false;
    }
    return m_reconfigure_notifier.AppendObserver(
        new CNotifier<ReconfigureType, OBSERVER_CAPACITY>::CCustomisedObserverStdFunction(std::move(observer)));
}

EStatus CModuleMasterFlash::WriteFile(std::uint32_t address, const void* data, std::uint32_t size,
                                      CProgressNotifier* progress)
{
    const EStatus status = m_driver->Write(address, data, size, progress);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(MODULE_MASTER_FLASH_LOG_PATH, Log::Thread, Log::Error, "Failed writing file to flash - status %d, address 0x%08X, size %d",
                static_cast<int>(status), address, static_cast<int>(size));
    }
    return status;
}

void CModuleMasterFlash::SetFileValid(const std::string& name, bool valid)
{
    for (SFileEntry& entry : m_file_table) {
        if (entry.name == name) {
            entry.valid = valid ? 1 : 0;
            return;
        }
    }
}

EStatus CModuleMasterFlash::PrintMemoryMap(CCharBuf& out, const char* title, std::uint32_t sector_size,
                                           std::uint32_t total_sectors)
{
    if (sector_size == 0) {
        return CmdStatus::InvalidData;
    }
    out << "\r\n**************** " << title << " Memory Map ****************\r\n";
    out << "Total Sectors: " << total_sectors << "\r\n";
    std::uint32_t used = 0;
    std::uint32_t number = 0;
    for (const SFileEntry& entry : m_file_table) {
        if (entry.valid == 0) {
            continue;
        }
        const std::uint32_t count = entry.size / sector_size;
        out << "Entry: " << number++ << "\r\n";
        out << "\t\tName: " << entry.name << "\r\n";
        out << "\t\tSectors [" << count << "]: ";
        const std::uint32_t first = entry.address / sector_size;
        for (std::uint32_t i = 0; i < count; ++i) {
            out << (first + i) << " ";
        }
        out << "\r\n";
        used += count;
    }
    out << "Used Sectors: " << used << "\r\n";
    return STATUS_SUCCESS;
}
