#include "CPowerBoard.h"

#include "CCharBuf.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CFpgaCyclicFake.h"
#include "CFpgaModuleMasterFlash.h"
#include "CGetCommandData.h"
#include "CInfoCommand.h"
#include "CModuleMasterFlashDriver.h"
#include "CReadOnlyArrayCommand.h"
#include "CReadWriteArrayCommand.h"
#include "CRemoteModuleMaster.h"
#include "CSetCommandData.h"
#include "CmdStatus.h"
#include "CyclicWriteEntry.h"
#include "Log.h"
#include "Utilities.h"

namespace {

constexpr std::uint32_t MONITOR_REGISTER_LOW = 0x1800;
constexpr std::uint32_t MONITOR_REGISTER_HIGH = 0x1808;
constexpr std::uint32_t LAYOUT_1_IDENTIFIER = 41;
constexpr std::uint8_t FLASH_TIMEOUT_SECONDS = 20;
constexpr std::uint8_t MONITOR_MAX = 31;

constexpr CyclicWriteEntry PRIORITY_2[] = {{1, 0, 4}, {1, 2, 8}};
constexpr CyclicWriteEntry PRIORITY_1[] = {{0, 1, 3}, {0, 0, 2}, {1, 1, 5}, {0, 2, 6},
                                           {0, 3, 7}, {1, 3, 9}, {0, 8, 10}, {0, 9, 11}};
constexpr CyclicWriteEntry PRIORITY_0[] = {{0, 4, 1}, {0, 5, 0}};

// Scale of the channels of "POWER1.VADC".
double VoltageScale(std::uint32_t channel)
{
    if (channel <= 3) {
        return 1.22;
    }
    return channel == 6 ? 5.524886877828055 : 1.0;
}

// "HW.PBFLASHERASE": a read lists the choices, a write erases.
class CPowerBoardEraseCommand : public CCommand
{
public:
    explicit CPowerBoardEraseCommand(CPowerBoard& board, std::function<EStatus(CCharBuf&)> print)
        : CCommand(CCommandList::AUTOMATIC_ID, "HW.PBFLASHERASE", 1, ATT_INT8,
                   static_cast<std::uint32_t>(ATT_NO_RETURN_VALUE >> 32), 0),
          m_board(board),
          m_print(std::move(print))
    {
        SetExtendedTimeout(FLASH_TIMEOUT_SECONDS);
    }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal:
            if (request.output == nullptr) {
                return CmdStatus::UnknownFault;
            }
            return m_print(*request.output);
        case CmdOperation::Write:
        case CmdOperation::WriteInternal:
            if (request.value > 0xFFU) {
                return CmdStatus::OutOfDataRange;
            }
            return m_board.EraseFlash(static_cast<std::uint32_t>(request.value));
        default: return CmdStatus::InvalidData;
        }
    }

private:
    CPowerBoard& m_board;
    std::function<EStatus(CCharBuf&)> m_print;
};

}  // namespace

CPowerBoard::CPowerBoard(CRemoteModuleMaster& master, CFpgaRmmFlash& flash_interface, CFpgaCyclicFake& cyclic)
    : m_adc1(master, 0),
      m_adc2(master, 0),
      m_flash(master, flash_interface),
      m_master(master),
      m_window(master, 0, 0),
      m_cyclic(cyclic),
      m_layout(std::make_unique<PowerBoardFlashDefinitions>(0))
{
}

CPowerBoard::~CPowerBoard() = default;

void CPowerBoard::SetFlashLayout(std::uint32_t layout)
{
    m_layout = std::make_unique<PowerBoardFlashDefinitions>(layout);
}

void CPowerBoard::SelectFlashLayout(std::uint32_t fpga_identifier)
{
    SetFlashLayout((fpga_identifier & ~CModuleMasterFlash::RESIDENT_BITS) == LAYOUT_1_IDENTIFIER ? 1 : 0);
}

EStatus CPowerBoard::ConfigureCyclicWrites()
{
    struct SList
    {
        const CyclicWriteEntry* entries;
        std::uint32_t count;
        std::uint8_t priority;
    };
    const SList lists[] = {{PRIORITY_2, std::size(PRIORITY_2), 2},
                           {PRIORITY_1, std::size(PRIORITY_1), 1},
                           {PRIORITY_0, std::size(PRIORITY_0), 0}};
    for (const SList& list : lists) {
        const EStatus status = m_master.ConfigureCyclicWritePriority(list.entries, list.count, list.priority);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(CPowerBoard::SOURCE_PATH, Log::Thread, Log::Error, "Failed to configure cyclic write priority[%d], status[%d]",
                    static_cast<int>(list.priority), static_cast<int>(status));
            return status;
        }
    }
    return STATUS_SUCCESS;
}

EStatus CPowerBoard::StartCyclicData()
{
    const EStatus status = ConfigureCyclicWrites();
    if (status == STATUS_SUCCESS) {
        m_master.EnableRun();
    }
    return status;
}

void CPowerBoard::CheckParallelMode(std::uint32_t features)
{
    vrx::CMutexLock lock(m_monitor_mutex);
    m_is_parallel_mode = static_cast<std::uint8_t>(features & 0x1u);
    m_is_dual_mode = static_cast<std::uint8_t>((features >> 1) & 0x1u);
    m_last_read_word = 0;
    (void)m_master.Read(PIN_STRAP_REGISTER, m_last_read_word);
    const int parallel_from_pin_strap = m_last_read_word == 2 ? 1 : 0;
    if (parallel_from_pin_strap != m_is_parallel_mode || (m_is_dual_mode != 0 && m_is_parallel_mode != 0)) {
        VRX_LOG_AT(505, CPowerBoard::SOURCE_PATH, Log::Thread, Log::Error,
                   "Power board parallel mode mismatch: is_parallel_from_pin_strap = %d, m_is_parallel_mode = %d, "
                   "m_is_dual_mode = %d",
                   parallel_from_pin_strap, static_cast<int>(m_is_parallel_mode), static_cast<int>(m_is_dual_mode));
        m_status_flags |= STATUS_PARALLEL_MISMATCH;
    }
}

EStatus CPowerBoard::ReadMonitorConfig(std::uint32_t channel, std::uint8_t& value)
{
    vrx::CMutexLock lock(m_monitor_mutex);
    const std::uint32_t address = channel < 4 ? MONITOR_REGISTER_LOW : MONITOR_REGISTER_HIGH;
    m_last_read_word = 0;
    const EStatus status = m_master.Read(address, m_last_read_word);
    if (status == STATUS_SUCCESS) {
        value = static_cast<std::uint8_t>(m_last_read_word >> (8 * (channel % 4)));
    }
    return status;
}

EStatus CPowerBoard::WriteMonitorConfig(std::uint8_t value, std::uint32_t channel)
{
    const std::uint32_t address = channel < 4 ? MONITOR_REGISTER_LOW : MONITOR_REGISTER_HIGH;
    // Right-aligned data, the lane selected by the byte enables.
    return m_master.WriteMasked(address, value, static_cast<std::uint8_t>(1u << (channel % 4)));
}

EStatus CPowerBoard::ReadRegister(std::uint32_t address, std::uint32_t& value)
{
    vrx::CMutexLock lock(m_monitor_mutex);
    value = 0;
    const EStatus status = m_master.Read(address, value);
    if (status != STATUS_SUCCESS) {
        value = 0;
    }
    return status;
}

EStatus CPowerBoard::WriteRegisterLanes(std::uint32_t address, std::uint32_t value, std::uint8_t lanes)
{
    return m_master.WriteMasked(address, value, lanes);
}

EStatus CPowerBoard::GetRawAdc(std::uint32_t channel, std::uint32_t& value)
{
    if (channel >= m_adc1.GetChannelCount()) {
        return CmdStatus::InvalidIndex;
    }
    value = m_adc1.IsDisabled() ? CADCOctalModule::DISABLED_VALUE : m_adc1.GetRaw(channel);
    return STATUS_SUCCESS;
}

EStatus CPowerBoard::GetVoltage(std::uint32_t channel, std::uint32_t& value)
{
    if (channel >= m_adc1.GetChannelCount()) {
        return CmdStatus::InvalidIndex;
    }
    if (m_adc1.IsDisabled()) {
        // A disabled block reads its marker value, unscaled.
        value = CADCOctalModule::DISABLED_VALUE;
        return STATUS_SUCCESS;
    }
    std::uint32_t millivolts = 0;
    const EStatus status = m_adc1.GetChannel(channel, millivolts);
    if (status == STATUS_SUCCESS) {
        value = static_cast<std::uint32_t>(millivolts * VoltageScale(channel));
    }
    return status;
}

bool CPowerBoard::AreaOfChoice(std::uint32_t choice, std::uint32_t& address, std::uint32_t& size) const
{
    const PowerBoardFlashDefinitions& layout = *m_layout;
    if (choice <= layout.last_sector) {
        address = choice * layout.sector_size;
        size = layout.sector_size;
        return true;
    }
    switch (choice) {
    case CHOICE_RESIDENT: address = layout.resident_address; size = layout.resident_size; return true;
    case CHOICE_OPERATIONAL: address = layout.operational_address; size = layout.operational_size; return true;
    case CHOICE_FACTORY_EDS: address = layout.factory_eds_address; size = layout.factory_eds_size; return true;
    case CHOICE_UPDATEABLE_EDS:
        address = layout.updateable_eds_address;
        size = layout.updateable_eds_size;
        return true;
    default: return false;
    }
}

EStatus CPowerBoard::BeginMaintenance(bool& resident_at_begin)
{
    resident_at_begin = m_flash.IsResidentRunning();
    EStatus status = m_flash.BeginFlashAccess();
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (!resident_at_begin) {
        status = m_flash.ReconfigureResident();
        if (status != STATUS_SUCCESS) {
            return status;
        }
        const EStatus again = m_flash.BeginFlashAccess();
        if (again != STATUS_SUCCESS) {
            VRX_LOG(CPowerBoard::SOURCE_PATH, Log::Thread, Log::Error, "Failed setting flash interface active %d",
                    static_cast<int>(again));
        }
    }
    return STATUS_SUCCESS;
}

void CPowerBoard::EndMaintenance(bool resident_at_begin)
{
    if (resident_at_begin) {
        m_flash.EndFlashAccess();
    } else {
        (void)m_flash.ReconfigureOperational();
    }
}

EStatus CPowerBoard::DumpFlash(CCharBuf& out, std::uint32_t choice)
{
    EStatus status = m_flash_access_check();
    if (status != STATUS_SUCCESS) {
        return status;
    }
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    if (choice == CHOICE_ENTIRE) {
        size = (m_layout->last_sector + 1) * m_layout->sector_size;
    } else if (!AreaOfChoice(choice, address, size)) {
        return CmdStatus::OutOfDataRange;
    }
    bool resident_at_begin = false;
    status = BeginMaintenance(resident_at_begin);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = m_flash.GetDriver().Dump(out, address, size);
    // A failed dump restores as well: the link is not left held.
    EndMaintenance(resident_at_begin);
    return status;
}

EStatus CPowerBoard::EraseFlash(std::uint32_t choice)
{
    EStatus status = m_flash_access_check();
    if (status != STATUS_SUCCESS) {
        return status;
    }
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    if (choice < m_layout->operational_first_sector || choice == CHOICE_RESIDENT || choice == CHOICE_ENTIRE ||
        !AreaOfChoice(choice, address, size)) {
        return CmdStatus::OutOfDataRange;
    }
    if (choice == CHOICE_FACTORY_EDS || choice == CHOICE_UPDATEABLE_EDS) {
        size = m_layout->sector_size;
    }
    bool resident_at_begin = false;
    status = BeginMaintenance(resident_at_begin);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    std::uint32_t sector = address / m_layout->sector_size;
    for (std::int64_t remaining = size; remaining > 0 && status == STATUS_SUCCESS;
         remaining -= m_layout->sector_size, ++sector) {
        status = m_flash.GetDriver().EraseSector(sector);
    }
    EndMaintenance(resident_at_begin);
    return status;
}

EStatus CPowerBoard::PrintDumpChoices(CCharBuf& out)
{
    out << "0-" << m_layout->last_sector << " = Dump Sector\r\n";
    out << CHOICE_RESIDENT << " = Dump FPGA Resident\r\n";
    out << CHOICE_OPERATIONAL << " = Dump FPGA Operational\r\n";
    out << CHOICE_FACTORY_EDS << " = Dump Factory EDS\r\n";
    out << CHOICE_UPDATEABLE_EDS << " = Dump Updateable EDS\r\n";
    out << CHOICE_ENTIRE << " = Dump Entire Flash\r\n";
    return STATUS_SUCCESS;
}

EStatus CPowerBoard::PrintEraseChoices(CCharBuf& out)
{
    out << m_layout->operational_first_sector << "-" << m_layout->last_sector << " = Erase Sector\r\n";
    out << CHOICE_OPERATIONAL << " = Erase Operational\r\n";
    out << CHOICE_FACTORY_EDS << " = Erase Factory EDS\r\n";
    out << CHOICE_UPDATEABLE_EDS << " = Erase Updateable EDS\r\n";
    return STATUS_SUCCESS;
}

void CPowerBoard::RegisterCommands(CCommandList& list)
{
    using Board = CPowerBoard;
    const std::uint16_t last_monitor = MONITOR_CHANNELS - 1;

    list.RegisterCommand(new CReadWriteArrayCommand<std::uint8_t>(
        CCommandList::AUTOMATIC_ID, "POWER#.MONITORCONFIG", 1, 0, 0, last_monitor, 0, 0, 0,
        std::make_shared<CGetCmdArrayDataReturnExpected<Board, std::uint8_t>>(
            this,
            [](Board* board, std::uint16_t index) -> CExpected<std::uint8_t> {
                std::uint8_t value = 0;
                const EStatus status = board->ReadMonitorConfig(index, value);
                return CExpected<std::uint8_t>(value, status);
            }),
        std::make_shared<CSetCmdArrayDataReturnEStatus<Board, std::uint8_t>>(
            this, [](Board* board, std::uint16_t index, std::uint8_t value) {
                return board->WriteMonitorConfig(value, index);
            }),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, MONITOR_MAX)));

    list.RegisterCommand(new CReadOnlyArrayCommand<std::int16_t>(
        CCommandList::AUTOMATIC_ID, "POWER#.MONITORVALUE", 1, 0, last_monitor, 0, 0, 0,
        std::make_shared<CGetCmdArrayDataReturnType<Board, std::int16_t>>(
            this, [](Board* board, std::uint16_t index) {
                return board->m_cyclic.ReadS16(board->m_monitor_indices.at(index));
            })));

    auto vadc = new CReadOnlyArrayCommand<std::uint32_t>(
        CCommandList::AUTOMATIC_ID, "POWER1.VADC", 1, 0, CADCOctalModule::CHANNEL_COUNT - 1, ATT_FLOAT, 0, 0,
        std::make_shared<CGetCmdArrayDataReturnExpected<Board, std::uint32_t>>(
            this, [](Board* board, std::uint16_t index) -> CExpected<std::uint32_t> {
                std::uint32_t value = 0;
                const EStatus status = board->GetVoltage(index, value);
                return CExpected<std::uint32_t>(value, status);
            }));
    vadc->SetUnits(" [V]");
    list.RegisterCommand(vadc);

    auto adc = new CReadOnlyArrayCommand<std::uint32_t>(
        CCommandList::AUTOMATIC_ID, "POWER1.ADC", 1, 0, CADCOctalModule::CHANNEL_COUNT - 1, 0, 0, 0,
        std::make_shared<CGetCmdArrayDataReturnExpected<Board, std::uint32_t>>(
            this, [](Board* board, std::uint16_t index) -> CExpected<std::uint32_t> {
                std::uint32_t value = 0;
                const EStatus status = board->GetRawAdc(index, value);
                return CExpected<std::uint32_t>(value, status);
            }));
    adc->SetUnits(" [Counts]");
    list.RegisterCommand(adc);

    auto dump = new CInfoCommandWithArguments<Board>(
        CCommandList::AUTOMATIC_ID, "HW.PBFLASHDUMP", this,
        [](Board* board, CCharBuf& out, std::uint16_t count, const char* const* texts) -> EStatus {
            if (count == 0) {
                return board->PrintDumpChoices(out);
            }
            std::uint32_t choice = 0;
            if (!ParseUInt32(texts[0], choice)) {
                return CmdStatus::UnknownFault;
            }
            return board->DumpFlash(out, choice);
        },
        0, 1);
    dump->SetExtendedTimeout(FLASH_TIMEOUT_SECONDS);
    list.RegisterCommand(dump);

    list.RegisterCommand(
        new CPowerBoardEraseCommand(*this, [this](CCharBuf& out) { return PrintEraseChoices(out); }));
}

EStatus CPowerBoard::WriteGateDriveDelays(const std::array<std::int8_t, GATE_DRIVE_REGISTER_COUNT>& delays)
{
    for (std::size_t i = 0; i < GATE_DRIVE_REGISTER_COUNT; ++i) {
        const auto word = static_cast<std::uint32_t>(static_cast<std::int32_t>(delays[i]));
        const EStatus status = m_window.Write32(GATE_DRIVE_REGISTERS[i], word);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    return STATUS_SUCCESS;
}
