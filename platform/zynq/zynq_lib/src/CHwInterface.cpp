#include "CHwInterface.h"

#include <algorithm>
#include <cstring>

#include "AssertException.h"
#include "CDebugVariable.h"
#include "CFlashDriver.h"
#include "CFlashDriverFactory.h"
#include "CFpgaBrake.h"
#include "CFpgaCommutation.h"
#include "CFpgaCurrentLoop.h"
#include "CFpgaFeedback.h"
#include "CFpgaHousekeeping.h"
#include "CFpgaSafetyUart.h"
#include "CFpgaSynchCan.h"
#include "CFpgaSynchTimer.h"
#include "CFpga_offline.h"
#include "CModuleMasterFiles.h"
#include "CModuleMasterFlash.h"
#include "CPackageDirectory.h"
#include "CPowerBoard.h"
#include "CUartPassThrough.h"
#include "FlashDataStorage.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "IFpgaModuleMaster.h"
#include "PowerBoardAccess.h"
#include "Safety/CPassThroughPlusSimulation.h"
#include "Safety/CSmmSimulation.h"
#include "Log.h"

namespace {


constexpr std::uint32_t HOUSEKEEPING_START = 0x400;
constexpr std::uint32_t RMM_START = 0x2C00;
constexpr std::uint32_t DIGITAL_IO_START = 0x1400;
constexpr std::uint32_t CAPTURE_START = 0x3800;
constexpr std::uint32_t BRAKE_OFFSET = 0x3000;
constexpr std::uint32_t POWER_STAGE_OFFSET = 0x5400;
// The feedback block of channel n sits in FPGA module n - 1: its registers
// and its data window.
constexpr std::uint32_t FEEDBACK_REGISTER_OFFSET = 0x2400;
constexpr std::uint32_t FEEDBACK_DATA_OFFSET = 0x2800;

constexpr std::uint16_t DEAD_TIME_REPLACEMENT_NS = 4200;
constexpr std::uint32_t PWM_FREQUENCY_LOW_MODE_MAX = 12000;
constexpr std::uint16_t PWM_MODE_LOW_FREQUENCY = 4;

constexpr std::uint16_t FAN_DUTY_FULL = 0x3FFF;
constexpr std::uint8_t LOCATION_CODE_MAX = 3;
constexpr std::uint8_t LOCATION_CODE_DEFAULT = 3;

constexpr const char* FAILED_FAN_COMMAND = "Failed setting fan cmd";
constexpr const char* FAILED_STATUS_CONTROL = "Failed setting stat ctrl reg";
constexpr const char* FAILED_CYCLIC_DATA = "Failed starting cyclic data";
constexpr std::uint16_t RECONFIGURE_CONNECT_TIMEOUT_MS = 2000;
// Power FPGA versions from which the image switch needs no flash interface check.
constexpr std::uint32_t POWER_FPGA_VERSION_WITH_FLASH = 0x10000002;
constexpr std::uint16_t POWER_FPGA_TYPE_S7 = 0x29;
constexpr const char* OPERATIONAL_IMAGE_FILE = "FpgaPowerOperational";

// The two connection messages of a failed link start.
void LogConnectFailure(int line)
{
    VRX_LOG_AT(260, CPowerBoard::SOURCE_PATH, Log::Thread, Log::Error, "Failed to init the RMM communication");
    VRX_LOG_AT(line, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "Failed starting service channel");
}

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
std::uint8_t CHwInterface::s_fan_pwm_configured[2] = {0, 0};

CHwInterface::CHwInterface()
    : m_smm_simulation(std::make_unique<CSmmSimulation>()),
      m_ptplus_simulation(std::make_unique<CPassThroughPlusSimulation>()),
      m_fpga(std::make_unique<vrx_offline::CFpga>()),
      m_housekeeping_window(m_fpga->GeneralPurpose(), 0, HOUSEKEEPING_START),
      m_rmm_window(m_fpga->GeneralPurpose(), 0, RMM_START),
      m_rmm_flash(m_rmm_window),
      m_adc(m_adc_channel0_source),
      m_synch_timer(std::make_unique<CFpgaSynchTimer>(m_fpga->GeneralPurpose())),
      m_safety_uarts{std::make_unique<CFpgaSafetyUart>(m_fpga->GeneralPurpose(), m_safety_ready_pin, 0),
                     std::make_unique<CFpgaSafetyUart>(m_fpga->GeneralPurpose(), m_safety_ready_pin, 1)},
      m_housekeeping(std::make_unique<CFpgaHousekeeping>(m_housekeeping_window)),
      m_digital_io_window(m_fpga->GeneralPurpose(), 0, DIGITAL_IO_START),
      m_system_info(m_fpga->RmmFake()),
      m_capture_window(m_fpga->GeneralPurpose(), 0, CAPTURE_START),
      m_qspi_flash(CQSpiFake::CAPACITY_16MIB)
{
    m_1msTimer = 0;
    s_startup_override[0] = 0;
    s_startup_override[1] = 0;
    s_gain_table_write_flag = 0;

    // The CAN synchronisation programs its register as it is built.
    m_synch_can = std::make_unique<CFpgaSynchCan>(m_fpga->GeneralPurpose());

    for (std::uint16_t i = 0; i < POWER_STAGE_COUNT; ++i) {
        const auto stage_id = static_cast<std::uint16_t>(i + 1);
        m_current_loops[i] = std::make_unique<CFpgaCurrentLoop>(*this, stage_id);
        m_power_stage_windows[i] =
            std::make_unique<CFpgaControlModule>(m_fpga->GeneralPurpose(), CIndex(i), POWER_STAGE_OFFSET);
        m_commutations[i] = std::make_unique<CFpgaCommutation>(*m_power_stage_windows[i], stage_id);
    }

    m_power_board = std::make_unique<CPowerBoard>(m_fpga->RmmFake(), m_rmm_flash, m_fpga->Cyclic());
    // The simulated modules start with the first phase of their start-up.
    m_smm_simulation->SetPhase(1);
    m_ptplus_simulation->SetPhase(1);

    m_flash_driver = CFlashDriverFactory::CreateFlashDriver(m_qspi_flash);
    if (m_flash_driver) {
        m_data_storage = std::make_unique<FlashDataStorage>();
    }

    m_uart_pass_through = std::make_unique<CUartPassThrough>();

    for (std::uint16_t i = 0; i < m_brake_windows.size(); ++i) {
        m_brake_windows[i] =
            std::make_unique<CFpgaControlModule>(m_fpga->GeneralPurpose(), CIndex(i), BRAKE_OFFSET);
        // Brake 1 reports in bits 0 and 8 of its status word, brake 2 in bits 1 and 9.
        m_brakes[i] = std::make_unique<CFpgaBrake>(*m_brake_windows[i], m_fpga->Cyclic(), 1u << i, 0x100u << i,
                                                   m_simulated_hardware_bits);
    }

    s_bus_voltage_scale = 0x80000;
    s_bus_voltage_shift = 20;
    s_bus_voltage_converter_value = 0;
    s_regeneration_flag = 0;
    s_inrush_relay_flag = 0;
    s_fan_pwm_configured[0] = 0;
    s_fan_pwm_configured[1] = 0;
    // The descriptions are loaded after construction: this is the default rating.
    ApplyFanDefaults(m_system_info.GetControlFactoryParams().GetComplianceRating());
    if (m_system_info.GetControlFpgaParams().GetFan() == 1 && SetFanCommand(0) != STATUS_SUCCESS) {
        VRX_LOG_AT(234, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "%s", FAILED_FAN_COMMAND);
    }

    enable_cyclic_test = 0;
    s_test_mode = 0;
    s_gate_pattern = 0;

    m_current_loops[0]->SetSimulatedHardwareBits(&m_simulated_hardware_bits);
    // Registered first: it restores the link before any later observer
    // (the offline host's) looks at the power board.
    (void)m_power_board->GetFlash().RegisterReconfigureObserver(
        [this](CModuleMasterFlash::ReconfigureType target) { OnPowerBoardReconfigured(target); });
    // The system information reads and writes the power-board descriptions
    // in the power board's module flash.
    m_power_board_files = std::make_unique<CPowerBoardFiles>(m_power_board->GetFlash());
    m_system_info.SetPowerBoard(m_power_board_files.get());
}

CFpgaFeedback& CHwInterface::AddFeedbackModule(CIndex index)
{
    m_feedback_windows.push_back(
        std::make_unique<CFpgaControlModule>(m_fpga->GeneralPurpose(), index, FEEDBACK_REGISTER_OFFSET));
    m_feedback_windows_2.push_back(
        std::make_unique<CFpgaControlModule>(m_fpga->GeneralPurpose(), index, FEEDBACK_DATA_OFFSET));
    m_feedbacks.push_back(std::make_unique<CFpgaFeedback>(index.GetId().Get(), *m_feedback_windows.back(),
                                                          *m_feedback_windows_2.back()));
    return *m_feedbacks.back();
}

CFpgaFeedback& CHwInterface::GetFeedbackModule(CId id)
{
    const auto module = std::find_if(m_feedbacks.begin(), m_feedbacks.end(),
                                     [id](const std::unique_ptr<CFpgaFeedback>& m) { return m->GetChannel() == id.Get(); });
    VRX_ASSERT_AT(module != m_feedbacks.end(), "platform/zynq/zynq_lib/include/CHwInterface", 231);
    return **module;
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
    for (std::size_t i = 0; i < m_brakes.size(); ++i) {
        m_brakes[i].reset();
        m_brake_windows[i].reset();
    }
    m_uart_pass_through.reset();
    m_flash_driver.reset();
    m_system_info.SetPowerBoard(nullptr);
    m_power_board_files.reset();
    m_power_board.reset();
    m_system_info.ClearAdapters();
    m_module_masters.clear();
    m_fpga_module_masters.clear();
    m_feedbacks.clear();
    m_feedback_windows.clear();
    m_feedback_windows_2.clear();
    for (auto& window : m_power_stage_windows) {
        window.reset();
    }
    m_synch_can.reset();
    m_housekeeping.reset();
    for (auto& uart : m_safety_uarts) {
        uart.reset();
    }
    m_synch_timer.reset();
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
        VRX_LOG(CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "Failed to initialize DataStorage.");
    } else {
        VRX_LOG(CHwInterface::SOURCE_PATH, Log::Thread, Log::Info, "DataStorage initialized for %d axes.",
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
    // Both power stages' current loops have the class name "CFpgaCurrentLoop":
    // the listing names the first stage's, and the second stage registers
    // nothing (its names would only repeat the first's).
    m_current_loops[0]->RegisterDebugVariables();
    // The synchronisation timer, the safety UARTs, the simulated safety
    // module and the power board's service channel were built with this
    // object, before the drive core switched registration on.
    m_synch_timer->RegisterDebugVariables();
    for (const auto& uart : m_safety_uarts) {
        uart->RegisterDebugVariables();
    }
    m_smm_simulation->RegisterDebugVariables();
    m_fpga->RmmFake().GetServiceChannel().RegisterDebugVariables();
}

void CHwInterface::InitializeCurrentLoops(const CurrentLoopDescriptions& descriptions)
{
    const std::uint16_t stage_count =
        descriptions.board_type == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY ? 2 : descriptions.axis_count;
    for (std::uint16_t index = 0; index < stage_count && index < POWER_STAGE_COUNT; ++index) {
        CFpgaCurrentLoop& loop = *m_current_loops[index];
        const CId loop_id(static_cast<std::uint16_t>(index + 1));

        // A stage without a record in a group skips that group's steps.
        const CCurrentLoopCfgUpdateableGroup::IlConfig* settings = descriptions.updateable.FindRecord(loop_id);
        if (settings != nullptr) {
            std::uint16_t dead_time = settings->PwmDeadTime;
            if (dead_time > CFpgaCurrentLoop::DEAD_TIME_MAX_NS) {
                dead_time = DEAD_TIME_REPLACEMENT_NS;
            }
            loop.WriteDeadTimeByte(static_cast<std::uint8_t>(dead_time / CFpgaCurrentLoop::DEAD_TIME_UNIT_NS));

            const std::uint32_t frequency = settings->PwmFrequency;
            if (frequency >= CCurrentLoopCfgUpdateableGroup::PWM_FREQUENCY_MIN &&
                frequency <= CCurrentLoopCfgUpdateableGroup::PWM_FREQUENCY_MAX) {
                const auto period = static_cast<std::uint16_t>(CFpgaCurrentLoop::PWM_CLOCK_HZ / frequency);
                loop.WritePwmPeriod(period);
                loop.UpdatePwmScaling(descriptions.vbus_scale);
                loop.WritePwmMode(frequency <= PWM_FREQUENCY_LOW_MODE_MAX ? PWM_MODE_LOW_FREQUENCY : 0);
                loop.SetPwmCounts(period);
            }
            // A zero high frequency (refused by the description's checks) leaves the period alone.
            if (settings->PwmFrequencyHigh != 0) {
                loop.SetHighFrequencyPeriod(
                    static_cast<std::uint16_t>(CFpgaCurrentLoop::PWM_CLOCK_HZ / settings->PwmFrequencyHigh));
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

CFpgaCommutation* CHwInterface::GetCommutation(std::uint16_t power_stage_id)
{
    if (power_stage_id < 1 || power_stage_id > POWER_STAGE_COUNT) {
        return nullptr;
    }
    return m_commutations[power_stage_id - 1].get();
}

void CHwInterface::WriteCommutationOffset(std::uint16_t channel, std::uint16_t offset)
{
    if (channel >= 1 && channel <= POWER_STAGE_COUNT) {
        m_commutation_offsets[channel - 1] = offset;
    }
}

std::uint16_t CHwInterface::GetCommutationOffset(std::uint16_t channel) const
{
    return channel >= 1 && channel <= POWER_STAGE_COUNT ? m_commutation_offsets[channel - 1] : 0;
}

CFpgaControlModule* CHwInterface::GetPowerStageWindow(std::uint16_t power_stage_id)
{
    if (power_stage_id < 1 || power_stage_id > POWER_STAGE_COUNT) {
        return nullptr;
    }
    return m_power_stage_windows[power_stage_id - 1].get();
}

// ---- power-board start-up and command words ----

std::uint32_t CHwInterface::ComposeFanCommand()
{
    const auto duty = [](std::uint16_t value) { return std::uint32_t{value > FAN_DUTY_FULL ? FAN_DUTY_FULL : value}; };
    return duty(s_fan_duty[0]) | (std::uint32_t{s_fan_flag[0]} << 16) | (duty(s_fan_duty[1]) << 17) |
           (std::uint32_t{s_fan_flag[1]} << 31);
}

EStatus CHwInterface::SetFanCommand(std::uint8_t location)
{
    VRX_ASSERT_AT(location <= 1, CHwInterface::SOURCE_PATH, 761);
    const std::uint32_t word = ComposeFanCommand();
    if (location == 0) {
        m_fpga->GeneralPurpose().Write32(CB_FAN_COMMAND_REGISTER, word);
        return STATUS_SUCCESS;
    }
    return m_fpga->RmmFake().Write(PB_FAN_COMMAND_REGISTER, word);
}

std::uint32_t CHwInterface::ComposeStatusControlWord() const
{
    VRX_ASSERT_AT(s_fan_location_code[0] <= LOCATION_CODE_MAX, CHwInterface::SOURCE_PATH, 787);
    VRX_ASSERT_AT(s_fan_location_code[1] <= LOCATION_CODE_MAX, CHwInterface::SOURCE_PATH, 789);
    std::uint32_t word = 0;
    word |= std::uint32_t{s_fan_location_code[0]};
    word |= std::uint32_t{s_fan_location_present[0]} << 2;
    word |= std::uint32_t{s_fan_location_code[1]} << 3;
    word |= std::uint32_t{s_fan_location_present[1]} << 5;
    word |= std::uint32_t{m_current_sensor_type_stage1} << 6;
    word |= std::uint32_t{s_regeneration_flag} << 8;
    word |= std::uint32_t{s_inrush_relay_flag} << 16;
    return word;
}

EStatus CHwInterface::ConfigureFanPwm(std::uint8_t location, std::uint16_t index, std::uint16_t duty)
{
    if (location > 1 || index > 1 || s_fan_pwm_configured[index] != 0) {
        return STATUS_SUCCESS;
    }
    s_fan_pwm_configured[index] = 1;
    s_fan_duty[index] = duty;
    s_fan_location_present[location] = 1;
    EStatus status = STATUS_SUCCESS;
    if (location == 1) {
        status = SetStatusControlRegister();
    } else {
        constexpr std::uint32_t LOCATION_BITS = 0x3F;
        m_fpga->GeneralPurpose().Write32(CB_FAN_STATUS_REGISTER, ComposeStatusControlWord() & LOCATION_BITS);
    }
    if (s_fan_flag[location] != 0) {
        s_fan_flag[location] = 0;
        const EStatus command = SetFanCommand(location);
        status = status != STATUS_SUCCESS ? status : command;
    }
    return status;
}

EStatus CHwInterface::SetStatusControlRegister()
{
    return m_fpga->RmmFake().Write(PB_STATUS_CONTROL_REGISTER, ComposeStatusControlWord());
}

CHwInterface::PowerBoardImageNames CHwInterface::GetPowerBoardImageNames(std::uint16_t fpga_type)
{
    if ((fpga_type & ~CModuleMasterFlash::RESIDENT_BITS) == POWER_FPGA_TYPE_S7) {
        return {"FpgaPowerOperationalS7", "FpgaPowerS7Test"};
    }
    return {"FpgaPowerOperational", "FpgaPowerTest"};
}

EStatus CHwInterface::StartPowerBoard()
{
    CPowerBoard& board = *m_power_board;
    CModuleMasterFlash& flash = board.GetFlash();
    CPowerFpgaParams& fpga = m_system_info.GetPowerFpgaParams();
    board.m_comm_up = 0;

    EStatus status = m_fpga->RmmFake().Connect(0);
    if (status != STATUS_SUCCESS) {
        LogConnectFailure(842);
        return status;
    }
    m_system_info.LoadPowerFpgaDescription(true);
    const std::uint16_t type = fpga.GetType();
    flash.SetFpgaIdentifier(type);
    board.SelectFlashLayout(type);
    BuildPowerBoardFileTable();

    if (fpga.GetVersion() < POWER_FPGA_VERSION_WITH_FLASH || fpga.GetIcapCount() != 0) {
        if (fpga.GetFlashCount() == 0) {
            status = flash.BeginFlashAccess();
            if (status != STATUS_SUCCESS) {
                return status;
            }
            status = flash.ReconfigureResident();
            if (status != STATUS_SUCCESS) {
                VRX_LOG_AT(867, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "Initialize Reconfigure Resident failed %d",
                           static_cast<int>(status));
                return status;
            }
            // The observer has reloaded the description meanwhile.
            if (fpga.GetFlashCount() == 0) {
                VRX_LOG_AT(872, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "Flash interface not supported by FPGA");
                return CmdStatus::UnknownFault;
            }
        }
        status = flash.BeginFlashAccess();
        if (status != STATUS_SUCCESS) {
            return status;
        }
        status = flash.InitializeFlashDriver();
        if (status != STATUS_SUCCESS) {
            VRX_LOG_AT(887, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "Failed initializing Power Board flash %d",
                       static_cast<int>(status));
            return status;
        }
        m_system_info.InitPowerBoard(m_flash_driver.get(), m_power_board_files.get());
        if (m_system_info.GetPowerUpdateableParams().GetFpgaStayInResident() > 0) {
            VRX_LOG_AT(905, CHwInterface::SOURCE_PATH, Log::Thread, Log::Info, "Leaving Power Board FPGA in Resident");
            flash.EndFlashAccess();
            return STATUS_SUCCESS;
        }
        status = flash.ReconfigureOperational();
        if (status != STATUS_SUCCESS) {
            VRX_LOG_AT(898, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "Initialize Reconfigure Operational failed %d",
                       static_cast<int>(status));
        }
    }

    status = DownloadPowerBoardFpgaImage(fpga.GetType());
    if (status != STATUS_SUCCESS) {
        VRX_LOG_AT(915, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "Power Board Fpga download failed! [%d]",
                   static_cast<int>(status));
    } else {
        const std::uint32_t identifier = flash.GetFpgaIdentifier();
        if (identifier == 0 || (identifier & CModuleMasterFlash::RESIDENT_BITS) != 0) {
            status = flash.BeginFlashAccess();
            if (status == STATUS_SUCCESS) {
                status = flash.ReconfigureOperational();
            }
            if (status != STATUS_SUCCESS) {
                VRX_LOG_AT(929, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error,
                           "Reconfigure Operational after Power Board Fpga download failed! [%d]",
                           static_cast<int>(status));
            }
        }
    }

    m_system_info.CheckPowerBoard();
    // Without a record for loop 1 the sensor type is 0.
    const CCurrentLoopCfgFactoryGroup::IlConfig* loop =
        m_system_info.GetPowerFactoryParams().CurrentLoops().FindRecord(CId(1));
    m_current_sensor_type_stage1 = loop != nullptr ? loop->CurrentSensorType : 0;

    s_fan_location_code[0] = LOCATION_CODE_DEFAULT;
    s_fan_location_code[1] = LOCATION_CODE_DEFAULT;
    status = SetStatusControlRegister();
    if (status != STATUS_SUCCESS) {
        VRX_LOG_AT(947, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "%s", FAILED_STATUS_CONTROL);
        return status;
    }
    ApplyFanDefaults(m_system_info.GetControlFactoryParams().GetComplianceRating());
    if (fpga.GetFan() == 1) {
        status = SetFanCommand(1);
        if (status != STATUS_SUCCESS) {
            VRX_LOG_AT(971, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "%s", FAILED_FAN_COMMAND);
            return status;
        }
    }
    status = board.StartCyclicData();
    if (status != STATUS_SUCCESS) {
        VRX_LOG_AT(979, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "%s", FAILED_CYCLIC_DATA);
        return status;
    }
    board.CheckParallelMode(m_system_info.GetPowerFactoryParams().GetFeatures());
    board.m_comm_up = 1;
    return STATUS_SUCCESS;
}

EStatus CHwInterface::StopPowerBoardCommunication()
{
    m_power_board->m_comm_up = 0;
    m_rmm_flash.SetActive(false);
    CFpgaRmmFake& link = m_fpga->RmmFake();
    link.DisableRun();
    (void)link.DisableLink();
    return link.IsLinkUp() ? CmdStatus::UnknownFault : STATUS_SUCCESS;
}

EStatus CHwInterface::RestartPowerBoardCommunication()
{
    EStatus status = m_fpga->RmmFake().Connect(0);
    if (status != STATUS_SUCCESS) {
        LogConnectFailure(1007);
        return status;
    }
    s_fan_location_code[0] = LOCATION_CODE_DEFAULT;
    s_fan_location_code[1] = LOCATION_CODE_DEFAULT;
    m_rmm_flash.SetActive(true);
    status = SetStatusControlRegister();
    if (status != STATUS_SUCCESS) {
        VRX_LOG_AT(1018, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "%s", FAILED_STATUS_CONTROL);
        return status;
    }
    for (int location = 0; location < 2; ++location) {
        s_fan_duty[location] = FAN_DUTY_FULL;
        s_fan_flag[location] = 1;
    }
    if (m_system_info.GetPowerFpgaParams().GetFan() == 1) {
        status = SetFanCommand(1);
        if (status != STATUS_SUCCESS) {
            VRX_LOG_AT(1032, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "%s", FAILED_FAN_COMMAND);
            return status;
        }
    }
    status = m_power_board->StartCyclicData();
    if (status != STATUS_SUCCESS) {
        VRX_LOG_AT(1041, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "%s", FAILED_CYCLIC_DATA);
        return status;
    }
    m_power_board->m_comm_up = 1;
    return STATUS_SUCCESS;
}

void CHwInterface::OnPowerBoardReconfigured(CModuleMasterFlash::ReconfigureType target)
{
    EStatus status = m_fpga->RmmFake().Connect(RECONFIGURE_CONNECT_TIMEOUT_MS);
    if (status != STATUS_SUCCESS) {
        VRX_LOG_AT(260, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error,
                   "Failed restarting RMM comm after FPGA reconfigure %d status %d", static_cast<int>(target),
                   static_cast<int>(status));
        return;
    }
    m_system_info.LoadPowerFpgaDescription(target == CModuleMasterFlash::Resident);
    const std::uint16_t type = m_system_info.GetPowerFpgaParams().GetType();
    m_power_board->GetFlash().SetFpgaIdentifier(type);
    m_power_board->SelectFlashLayout(type);
    if (target != CModuleMasterFlash::Operational) {
        return;
    }
    status = SetStatusControlRegister();
    if (status != STATUS_SUCCESS) {
        VRX_LOG_AT(274, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "%s", FAILED_STATUS_CONTROL);
        return;
    }
    if (m_system_info.GetPowerFpgaParams().GetFan() == 1) {
        status = SetFanCommand(1);
        if (status != STATUS_SUCCESS) {
            VRX_LOG_AT(283, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "%s", FAILED_FAN_COMMAND);
            return;
        }
    }
    status = m_power_board->StartCyclicData();
    if (status != STATUS_SUCCESS) {
        VRX_LOG_AT(291, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "%s", FAILED_CYCLIC_DATA);
    }
}

EStatus CHwInterface::DownloadPowerBoardFpgaImage(std::uint16_t fpga_type)
{
    char version[CSystemInfo::TEXT_SIZE] = {};
    std::vector<std::uint8_t> test_image;
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    if (LoadPowerBoardTestImage(version, test_image, fpga_type)) {
        data = test_image.data();
        size = static_cast<std::uint32_t>(test_image.size());
        m_hardware_status_flags |= HW_STATUS_TEST_IMAGE;
    } else {
        const EStatus status =
            m_package_directory != nullptr
                ? m_package_directory->GetFile(GetPowerBoardImageNames(fpga_type).package, version, sizeof(version),
                                               data, size)
                : EStatus{1};
        if (status != STATUS_SUCCESS) {
            VRX_LOG_AT(1899, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "No Power Board in Flash! [%d]",
                       static_cast<int>(status));
            return status;
        }
    }
    version[sizeof(version) - 1] = '\0';
    const char* stored = m_system_info.GetPowerFpgaVersion();
    if (std::strncmp(version, stored, CSystemInfo::TEXT_SIZE) != 0) {
        VRX_LOG_AT(1912, CHwInterface::SOURCE_PATH, Log::Thread, Log::Debug,
                   "Customer boot up: downloading PB Fpga version [%s] overwriting [%s]", version, stored);
        return WritePowerBoardFpgaImage(data, size);
    }
    VRX_LOG_AT(1925, CHwInterface::SOURCE_PATH, Log::Thread, Log::Debug, "Download PB Fpga version [%s] same as [%s]", version, stored);
    return STATUS_SUCCESS;
}

EStatus CHwInterface::WritePowerBoardFpgaImage(const std::uint8_t* data, std::uint32_t size)
{
    CModuleMasterFlash& flash = m_power_board->GetFlash();
    CModuleMasterFiles files(flash);
    EStatus status = files.BeginFileAccess();
    if (status != STATUS_SUCCESS) {
        VRX_LOG_AT(1938, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "PowerBoard begin file access error: %d",
                   static_cast<int>(status));
        return status;
    }
    const EStatus write_status = files.WriteFile(OPERATIONAL_IMAGE_FILE, data, size, nullptr);
    if (write_status != STATUS_SUCCESS) {
        VRX_LOG_AT(1945, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "PowerBoard WriteFile error: %d",
                   static_cast<int>(write_status));
        if (!files.WasResidentAtBegin() && flash.ReconfigureOperational() == STATUS_SUCCESS &&
            !files.WasAccessActiveAtBegin()) {
            flash.EndFlashAccess();
        }
        return write_status;
    }
    if (!files.WasResidentAtBegin()) {
        status = flash.ReconfigureOperational();
        if (status != STATUS_SUCCESS) {
            VRX_LOG_AT(1953, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "PowerBoard end file access error: %d",
                       static_cast<int>(status));
            return status;
        }
    }
    if (!files.WasAccessActiveAtBegin()) {
        flash.EndFlashAccess();
    }
    return STATUS_SUCCESS;
}

bool CHwInterface::LoadPowerBoardTestImage(char* version, std::vector<std::uint8_t>& image, std::uint16_t fpga_type)
{
    if (m_flash_driver == nullptr) {
        return false;
    }
    const char* name = GetPowerBoardImageNames(fpga_type).test;
    std::unique_ptr<IFile> file = IFileFactory::CreateFile(*m_flash_driver, name);
    if (!file || file->Exists() != STATUS_SUCCESS) {
        return false;
    }
    if (file->Open(IFile::ModeRead, false) != STATUS_SUCCESS) {
        VRX_LOG_AT(1993, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "Can't open %s", name);
        return false;
    }
    std::uint32_t size = 0;
    bool read = false;
    if (file->GetSize(size) != STATUS_SUCCESS) {
        VRX_LOG_AT(1999, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "Can't get size for %s", name);
    } else if (file->GetVersion(version, CSystemInfo::TEXT_SIZE) != STATUS_SUCCESS) {
        VRX_LOG_AT(2005, CHwInterface::SOURCE_PATH, Log::Thread, Log::Error, "Can't get version for %s", name);
    } else {
        image.resize(size);
        const EStatus status = size != 0 ? file->Read(0, image.data(), size) : STATUS_SUCCESS;
        if (status != STATUS_SUCCESS) {
            VRX_LOG_AT(2013, CHwInterface::SOURCE_PATH, Log::Thread, Log::Info, "%s File read failed [%d]", name,
                       static_cast<int>(status));
        } else {
            read = true;
        }
    }
    (void)file->Close(false);
    return read;
}

// ---- FPGA blocks ----

CFpgaDigitalIO CHwInterface::GetFpgaDigitalIO() { return CFpgaDigitalIO(m_digital_io_window, m_fpga->Cyclic()); }

EStatus CHwInterface::StoreCanFrame(std::uint16_t identifier, std::uint8_t length, const std::uint8_t* data)
{
    if (length > m_last_can_frame.data.size()) {
        return CmdStatus::UnknownFault;
    }
    CanFrame frame;
    frame.identifier = identifier;
    frame.length = length;
    frame.valid = 1;
    if (length != 0 && data != nullptr) {
        std::memcpy(frame.data.data(), data, length);
    }
    m_last_can_frame = frame;
    m_can_frames[identifier] = frame;
    return STATUS_SUCCESS;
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

bool CHwInterface::HasSecondCurrentFeedbackStage() const
{
    return m_power_board != nullptr && m_power_board->m_is_parallel_mode != 0;
}

void CHwInterface::AddExternalModuleMaster(std::unique_ptr<IFpgaModuleMaster> fpga_side,
                                           std::unique_ptr<CModuleMaster> master)
{
    m_fpga_module_masters.push_back(std::move(fpga_side));
    m_module_masters.push_back(std::move(master));
}
