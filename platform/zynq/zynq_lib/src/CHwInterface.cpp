#include "CHwInterface.h"

#include "CDebugVariable.h"
#include "CFlashDriver.h"
#include "CFlashDriverFactory.h"
#include "CFpgaCurrentLoop.h"
#include "CFpgaSynchCan.h"
#include "CFpga_offline.h"
#include "CModuleMasterFlash.h"
#include "CPowerBoard.h"
#include "FlashDataStorage.h"
#include "IFpgaModuleMaster.h"
#include "PowerBoardAccess.h"
#include "Log.h"

namespace {

constexpr const char* LOG_PATH = "platform/zynq/zynq_lib/src/CHwInterface";

constexpr std::uint32_t HOUSEKEEPING_START = 0x400;
constexpr std::uint32_t RMM_START = 0x2C00;
constexpr std::uint32_t DIGITAL_IO_START = 0x1400;
constexpr std::uint32_t CAPTURE_START = 0x3800;
constexpr std::uint32_t BRAKE_OFFSET = 0x3000;
constexpr std::uint32_t POWER_STAGE_OFFSET = 0x5400;
constexpr std::uint32_t MODULE_SIZE = 0x40000;

constexpr std::uint8_t BOARD_TYPE_CENTRAL_POWER_SUPPLY = 40;
constexpr std::uint16_t DEAD_TIME_MAX_NS = 10200;
constexpr std::uint16_t DEAD_TIME_REPLACEMENT_NS = 4200;
constexpr std::uint16_t DEAD_TIME_UNIT_NS = 40;
constexpr std::uint32_t PWM_FREQUENCY_MIN = 1526;
constexpr std::uint32_t PWM_FREQUENCY_MAX = 200000;
constexpr std::uint32_t PWM_FREQUENCY_LOW_MODE_MAX = 12000;
constexpr std::uint32_t PWM_CLOCK_HZ = 50000000;
constexpr std::uint16_t PWM_MODE_LOW_FREQUENCY = 4;

constexpr std::uint16_t FAN_DUTY_FULL = 0x3FFF;

}  // namespace

std::uint32_t CHwInterface::m_1msTimer = 0;
std::uint8_t CHwInterface::enable_cyclic_test = 0;
std::atomic<std::uint32_t> CHwInterface::s_bus_voltage_scale{0x80000};
std::atomic<std::uint16_t> CHwInterface::s_bus_voltage_shift{20};
std::uint8_t CHwInterface::s_startup_override[2] = {0, 0};
std::uint8_t CHwInterface::s_test_mode = 0;
std::uint8_t CHwInterface::s_gate_pattern = 0;
std::uint8_t CHwInterface::s_regeneration_flag = 0;
std::uint8_t CHwInterface::s_inrush_relay_flag = 0;
std::uint16_t CHwInterface::s_fan_duty[2] = {0, 0};
std::uint8_t CHwInterface::s_fan_flag[2] = {0, 0};
std::uint16_t CHwInterface::s_bus_voltage_converter_value = 0;
std::uint8_t CHwInterface::s_fan_location_code[2] = {3, 3};
std::uint8_t CHwInterface::s_fan_location_present[2] = {0, 0};

CHwInterface::CHwInterface()
    : m_fpga(std::make_unique<vrx_offline::CFpga>()),
      m_housekeeping_window(m_fpga->GeneralPurpose(), 0, HOUSEKEEPING_START),
      m_rmm_window(m_fpga->GeneralPurpose(), 0, RMM_START),
      m_rmm_flash(m_rmm_window),
      m_adc(m_adc_channel0_source),
      m_digital_io_window(m_fpga->GeneralPurpose(), 0, DIGITAL_IO_START),
      m_system_info(m_fpga->RmmFake()),
      m_capture_window(m_fpga->GeneralPurpose(), 0, CAPTURE_START),
      m_qspi_flash(CQSpiFake::CAPACITY_16MIB)
{
    m_1msTimer = 0;
    s_startup_override[0] = 0;
    s_startup_override[1] = 0;

    // The CAN synchronisation programs its register as it is built.
    m_synch_can = std::make_unique<CFpgaSynchCan>(m_fpga->GeneralPurpose());

    for (std::uint16_t i = 0; i < POWER_STAGE_COUNT; ++i) {
        const auto stage_id = static_cast<std::uint16_t>(i + 1);
        m_current_loops[i] = std::make_unique<CFpgaCurrentLoop>(*this, stage_id);
        m_power_stage_windows[i] =
            std::make_unique<CFpgaControlModule>(m_fpga->GeneralPurpose(), i * MODULE_SIZE, POWER_STAGE_OFFSET);
    }

    m_power_board = std::make_unique<CPowerBoard>(m_fpga->RmmFake(), m_rmm_flash, m_fpga->Cyclic());

    m_flash_driver = CFlashDriverFactory::CreateFlashDriver(m_qspi_flash);
    if (m_flash_driver) {
        m_data_storage = std::make_unique<FlashDataStorage>(*m_flash_driver);
    }

    for (std::uint16_t i = 0; i < m_brake_windows.size(); ++i) {
        m_brake_windows[i] =
            std::make_unique<CFpgaControlModule>(m_fpga->GeneralPurpose(), i * MODULE_SIZE, BRAKE_OFFSET);
    }

    s_bus_voltage_scale = 0x80000;
    s_bus_voltage_shift = 20;
    s_bus_voltage_converter_value = 0;
    s_regeneration_flag = 0;
    s_inrush_relay_flag = 0;
    // The descriptions are loaded after construction: this is the default rating.
    ApplyFanDefaults(m_system_info.GetControlFactoryParams().GetComplianceRating());

    enable_cyclic_test = 0;
    s_test_mode = 0;
    s_gate_pattern = 0;

    m_current_loops[0]->SetSimulatedHardwareBits(&m_simulated_hardware_bits);
    // (The power board's reconfigure observer joins here with the power-board
    // start-up.)
    // The system information reads and writes the power-board descriptions
    // in the power board's module flash.
    m_power_board_files = std::make_unique<CPowerBoardFiles>(m_power_board->GetFlash());
    m_system_info.SetPowerBoard(m_power_board_files.get());
}

CHwInterface::~CHwInterface()
{
    // Reverse construction: the current loops first (stage 1, then 2), the
    // brake windows, the flash driver, the lists and stage windows, the CAN
    // synchronisation; the remaining members follow in reverse order, the
    // simulated FPGA last.
    for (auto& loop : m_current_loops) {
        loop.reset();
    }
    for (auto& window : m_brake_windows) {
        window.reset();
    }
    m_flash_driver.reset();
    m_system_info.SetPowerBoard(nullptr);
    m_power_board_files.reset();
    m_power_board.reset();
    m_fpga_module_masters.clear();
    m_feedback_windows.clear();
    m_feedback_windows_2.clear();
    for (auto& window : m_power_stage_windows) {
        window.reset();
    }
    m_synch_can.reset();
}

void CHwInterface::ApplyFanDefaults(std::uint8_t compliance_rating)
{
    const bool compliant = (compliance_rating & 0x1) != 0;
    for (int location = 0; location < 2; ++location) {
        s_fan_duty[location] = compliant ? 0 : FAN_DUTY_FULL;
        s_fan_flag[location] = compliant ? 0 : 1;
    }
}

std::uint32_t CHwInterface::NextMillisecondTick()
{
    return m_1msTimer++;
}

bool CHwInterface::IsStartupOverrideActive()
{
    return s_startup_override[0] != 0 || s_startup_override[1] != 0;
}

CFpgaGeneralPurposeFake& CHwInterface::GetGeneralPurposeFake() { return m_fpga->GeneralPurpose(); }
CFpgaCyclicFake& CHwInterface::GetCyclic() { return m_fpga->Cyclic(); }
CFpgaFieldbusFake& CHwInterface::GetFieldbus() { return m_fpga->Fieldbus(); }
CFpgaRmmFake& CHwInterface::GetRmmFake() { return m_fpga->RmmFake(); }

void CHwInterface::RegisterCommands(CCommandList& list)
{
    m_system_info.RegisterCommands(list, m_power_board.get());
}

void CHwInterface::BuildPowerBoardFileTable()
{
    const PowerBoardFlashDefinitions& layout = m_power_board->GetFlashLayout();
    auto& table = m_power_board->GetFlash().GetFileTable();
    table = {
        {"FpgaPowerFallback", layout.resident_size, layout.resident_address, 0},
        {"FpgaPowerOperational", layout.operational_size, layout.operational_address, 0},
        {"FpgaPowerOperationalS7", layout.operational_size, layout.operational_address, 0},
        {CSystemInfo::POWER_FACTORY_FILE, layout.factory_eds_size, layout.factory_eds_address, 0},
        {CSystemInfo::POWER_UPDATEABLE_FILE, layout.updateable_eds_size, layout.updateable_eds_address, 0},
    };
}

EStatus CHwInterface::InitializeQSpi()
{
    return m_qspi_flash.Initialize();
}

EStatus CHwInterface::InitializeDataStorage(std::uint8_t axis_count, std::uint8_t feedback_count)
{
    // Without a flash driver there is no data store: that is a failed set-up.
    const EStatus status = m_data_storage ? m_data_storage->Init(axis_count, feedback_count) : EStatus{1};
    if (status != STATUS_SUCCESS) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Failed to initialize DataStorage.");
    } else {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Info, "DataStorage initialized for %d axes.",
                static_cast<int>(axis_count));
    }
    return status;
}

void CHwInterface::RegisterDebugVariables()
{
    CFpgaCyclicFake& cyclic = m_fpga->Cyclic();
    std::uint16_t* to_fpga = cyclic.WriteAreaPointer();
    std::uint16_t* from_fpga = cyclic.ReadAreaPointer();
    const char* hw = "CHwInterface";
    CDebugVariable::Register(hw, "m_cyclic_data_to_FPGA", to_fpga, CDebugVariable::TYPE_U16);
    CDebugVariable::Register(hw, "m_cyclic_data_from_FPGA", from_fpga, CDebugVariable::TYPE_U16);
    CDebugVariable::Register(hw, "m_1msTimer", &m_1msTimer, CDebugVariable::TYPE_U32);
    CDebugVariable::Register(hw, "enable_cyclic_test", &enable_cyclic_test, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(hw, "enable_cyclic_test_auto_write", &enable_cyclic_test_auto_write,
                             CDebugVariable::TYPE_U8);
    CDebugVariable::Register(hw, "cyclic_test_flags", &cyclic_test_flags, CDebugVariable::TYPE_U16);
    CDebugVariable::Register(hw, "cyclic_test_sync_timer_period", &cyclic_test_sync_timer_period,
                             CDebugVariable::TYPE_U16);
    CDebugVariable::Register(hw, "cyclic_test_iqcommand", &cyclic_test_iqcommand, CDebugVariable::TYPE_U16);
    CDebugVariable::Register(hw, "cyclic_test_write_value", &cyclic_test_write_value, CDebugVariable::TYPE_U16);
    CDebugVariable::Register(hw, "cyclic_test_read_value", &cyclic_test_read_value, CDebugVariable::TYPE_U16);
    CDebugVariable::Register(hw, "m_is_crashed", &m_is_crashed, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(hw, "m_simulated_hardware_bits", &m_simulated_hardware_bits, CDebugVariable::TYPE_U32);
    CDebugVariable::Register("CFpgaDigitalIO", "dout_states", to_fpga + 12, CDebugVariable::TYPE_U32);
    CDebugVariable::Register(hw, "s16_intr_iuact", from_fpga + 60, CDebugVariable::TYPE_U16);
    CDebugVariable::Register(hw, "s16_intr_iqfb", from_fpga + 56, CDebugVariable::TYPE_S16);
    CDebugVariable::Register(hw, "cyclic_test_commutation_offset", to_fpga + 3, CDebugVariable::TYPE_U16);
}

void CHwInterface::InitializeCurrentLoops(const CurrentLoopDescriptions& descriptions)
{
    const std::uint16_t stage_count =
        descriptions.board_type == BOARD_TYPE_CENTRAL_POWER_SUPPLY ? 2 : descriptions.axis_count;
    for (std::uint16_t index = 0; index < stage_count && index < POWER_STAGE_COUNT; ++index) {
        CFpgaCurrentLoop& loop = *m_current_loops[index];
        const CId loop_id(static_cast<std::uint16_t>(index + 1));

        // A stage without a record in a group skips that group's steps.
        const CCurrentLoopCfgUpdateableGroup::IlConfig* settings = descriptions.updateable.FindRecord(loop_id);
        if (settings != nullptr) {
            std::uint16_t dead_time = settings->PwmDeadTime;
            if (dead_time > DEAD_TIME_MAX_NS) {
                dead_time = DEAD_TIME_REPLACEMENT_NS;
            }
            loop.WriteDeadTimeByte(static_cast<std::uint8_t>(dead_time / DEAD_TIME_UNIT_NS));

            const std::uint32_t frequency = settings->PwmFrequency;
            if (frequency >= PWM_FREQUENCY_MIN && frequency <= PWM_FREQUENCY_MAX) {
                const auto period = static_cast<std::uint16_t>(PWM_CLOCK_HZ / frequency);
                loop.WritePwmPeriod(period);
                loop.UpdatePwmScaling(descriptions.vbus_scale);
                loop.WritePwmMode(frequency <= PWM_FREQUENCY_LOW_MODE_MAX ? PWM_MODE_LOW_FREQUENCY : 0);
                loop.SetPwmCounts(period);
            }
            // A zero high frequency (refused by the description's checks) leaves the period alone.
            if (settings->PwmFrequencyHigh != 0) {
                loop.SetHighFrequencyPeriod(static_cast<std::uint16_t>(PWM_CLOCK_HZ / settings->PwmFrequencyHigh));
            }
            loop.ClearVoltageModeBit();
            loop.ClearVoltageLoop();
        }

        const CId scale_id = descriptions.parallel_mode && index == 1 ? CId(1) : loop_id;
        const CCurrentLoopCfgFactoryGroup::IlConfig* scales = descriptions.factory.FindRecord(scale_id);
        if (scales != nullptr) {
            loop.WriteCurrentScales(scales->IuScale, scales->IvScale);
        }
        loop.ClearRegister24BC();
    }
}

void CHwInterface::InitializeCurrentLoops()
{
    const CControlFactoryParams& control = m_system_info.GetControlFactoryParams();
    CurrentLoopDescriptions descriptions{control.GetBoardType(),
                                         control.GetAxisCount(),
                                         m_system_info.GetPowerUpdateableParams().CurrentLoops(),
                                         m_system_info.GetPowerFactoryParams().CurrentLoops(),
                                         m_system_info.GetPowerFactoryParams().GetVBusScale(),
                                         m_power_board->m_is_parallel_mode != 0};
    InitializeCurrentLoops(descriptions);
}

void CHwInterface::UpdateFixedPointScaling()
{
    UpdateFixedPointScaling(m_system_info.GetPowerFactoryParams().GetVBusScale());
}

void CHwInterface::UpdateFixedPointScaling(std::uint16_t vbus_scale)
{
    switch (vbus_scale & 0xFF) {
    case 1:
        s_bus_voltage_shift = 20;
        s_bus_voltage_scale = 0x80000;
        break;
    case 2:
        s_bus_voltage_shift = 19;
        s_bus_voltage_scale = 0x40000;
        break;
    default:
        s_bus_voltage_scale = 1u << (s_bus_voltage_shift.load() - 1);
        break;
    }
}

CFpgaControlModule* CHwInterface::GetPowerStageWindow(std::uint16_t power_stage_id)
{
    if (power_stage_id < 1 || power_stage_id > POWER_STAGE_COUNT) {
        return nullptr;
    }
    return m_power_stage_windows[power_stage_id - 1].get();
}

bool CHwInterface::IsHomingOffsetValid(std::uint16_t axis_id) const
{
    return axis_id >= 1 && axis_id <= m_homing_offsets.size() && m_homing_offsets[axis_id - 1U].valid;
}

std::int64_t CHwInterface::ReadHomingOffset(std::uint16_t axis_id) const
{
    return IsHomingOffsetValid(axis_id) ? m_homing_offsets[axis_id - 1U].offset : 0;
}

void CHwInterface::WriteHomingOffset(std::uint16_t axis_id, std::int64_t offset)
{
    if (axis_id >= 1 && axis_id <= m_homing_offsets.size()) {
        m_homing_offsets[axis_id - 1U] = {true, offset};
    }
}

void CHwInterface::ClearHomingOffset(std::uint16_t axis_id)
{
    if (axis_id >= 1 && axis_id <= m_homing_offsets.size()) {
        m_homing_offsets[axis_id - 1U] = {};
    }
}

bool CHwInterface::HasAnalogIo() const
{
    const CControlFactoryParams& control = m_system_info.GetControlFactoryParams();
    return control.AnalogInputs().GetCount() != 0 || control.AnalogOutputs().GetCount() != 0;
}
