// The drive's hardware as the firmware sees it: the simulated control-board
// FPGA and QSPI flash, and over them the register windows, function blocks,
// processor ADC, flash driver and data store that the components use. The
// drive core owns one; it is large (the simulated FPGA and flash), so its big
// parts live on the heap.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CADCZynqInterface.h"
#include "CCurrentLoopCfgFactoryGroup.h"
#include "CCurrentLoopCfgUpdateableGroup.h"
#include "CDmaDriver.h"
#include "CExpected.h"
#include "CFpgaControlModule.h"
#include "CFpgaDigitalIO.h"
#include "CFpgaModuleMasterFlash.h"
#include "CIndex.h"
#include "CModuleMaster.h"
#include "CModuleMasterFlash.h"
#include "CMutex.h"
#include "CQSpiFake.h"
#include "CSystemInfo.h"
#include "EStatus.h"
#include "HwInterfaceBits.h"

class CCommandList;
class CFlashDriver;
class CFpgaBrake;
class CFpgaCurrentLoop;
class CFpgaCommutation;
class CFpgaFeedback;
class CFpgaHousekeeping;
class CFpgaSafetyUart;
class CPassThroughPlusSimulation;
class CSmmSimulation;
class CSmartFeedbackAdapter;
class CFpgaSynchTimer;
class CPackageDirectory;
class CUartPassThrough;
class CFpgaCyclicFake;
class CFpgaFaults;
class CFpgaFieldbusFake;
class CFpgaGeneralPurposeFake;
class CFpgaRmmFake;
class CFpgaSynchCan;
class CPowerBoard;
class CPowerBoardFiles;
class CCharBuf;
class FlashDataStorage;
class IFpgaModuleMaster;
namespace vrx_offline {
class CFpga;
}

class CHwInterface
{
public:
    static constexpr const char* SOURCE_PATH = "platform/zynq/zynq_lib/src/CHwInterface";
    enum PushButtonSetting : std::uint32_t
    {
        PushButtonFromDescription = 0,  // "PushbuttonCount" of the control board decides
        PushButtonPresent = 1,
        PushButtonAbsent = 2
    };

    static constexpr std::uint16_t POWER_STAGE_COUNT = 2;
    // The unnamed keyword of the STO pulse counters (instances 1 and 2).
    static constexpr std::uint16_t ID_STO_PULSE_COUNTER = 1242;
    // Current counts of the current loops: a command of 16931 and a feedback
    // of 12924 stand for the stage's full-scale current.
    static constexpr std::int16_t CURRENT_COMMAND_FULL_SCALE = 16931;
    static constexpr std::int16_t CURRENT_FEEDBACK_FULL_SCALE = 12924;
    // Samples per second of the FPGA's control cycle (one every 62.5 us): the
    // rate of the current, velocity and position loops and of the block models.
    static constexpr std::uint32_t SAMPLE_RATE_HZ = 16000;
    // Volts = counts x 16516 / 2^shift on the power board's bus measurement.
    static constexpr std::int64_t BUS_COUNTS_DIVISOR = 16516;
    static constexpr std::uint8_t SAFETY_READY_PIN = 69;
    static constexpr std::uint8_t SAFETY_PRESENT_PIN = 68;
    static constexpr std::uint8_t PUSH_BUTTON_1_PIN = 10;
    static constexpr std::uint8_t PUSH_BUTTON_2_PIN = 47;

    // Power-board FPGA image names: the package member and the test image.
    struct PowerBoardImageNames
    {
        const char* package;
        const char* test;
    };

    // A transmitted CAN frame as the CAN transmit store keeps it.
    struct CanFrame
    {
        std::uint16_t identifier = 0;
        std::array<std::uint8_t, 8> data{};
        std::uint8_t length = 0;
        std::uint8_t valid = 0;
    };

    // Hardware status flag: the power-board FPGA image came from a test image.
    static constexpr std::uint32_t HW_STATUS_TEST_IMAGE = 0x8;
    // Power-board registers of the command words and the gate pattern.
    static constexpr std::uint32_t PB_STATUS_CONTROL_REGISTER = 0x1000;
    static constexpr std::uint32_t PB_FAN_COMMAND_REGISTER = 0x1004;
    static constexpr std::uint32_t PB_GATE_PATTERN_REGISTER = 0x2C18;
    // Control-board register of the control board's fan command.
    static constexpr std::uint32_t CB_FAN_COMMAND_REGISTER = 0x6C04;
    // Control-board register of the fan locations (bits 0 to 5 of the
    // status/control layout).
    static constexpr std::uint32_t CB_FAN_STATUS_REGISTER = 0x6C00;

    CHwInterface();
    virtual ~CHwInterface();
    CHwInterface(const CHwInterface&) = delete;
    CHwInterface& operator=(const CHwInterface&) = delete;

    // Returns the process-wide millisecond counter, then advances it.
    virtual std::uint32_t NextMillisecondTick();

    // Start-up of the QSPI flash controller (always succeeds on the simulated device).
    EStatus InitializeQSpi();

    // Sets up the data store for the axes and feedbacks; logs the outcome.
    EStatus InitializeDataStorage(std::uint8_t axis_count, std::uint8_t feedback_count);

    // Registers the hardware interface's debug variables (while the registry
    // accepts registrations).
    void RegisterDebugVariables();

    // What the current-loop set-up reads of the board descriptions.
    struct CurrentLoopDescriptions
    {
        std::uint8_t board_type;  // control board "BoardType"
        std::uint8_t axis_count;  // control board "AxisCount"
        const CCurrentLoopCfgUpdateableGroup& updateable;
        const CCurrentLoopCfgFactoryGroup& factory;
        std::uint16_t vbus_scale;  // power board "VBusScale"
        bool parallel_mode;        // the power board runs its stages in parallel
    };

    // Configures the current loop of each power stage from the power board's
    // current-loop descriptions: stage count 2 for "BoardType" 40, else
    // "AxisCount". In parallel mode stage 2 takes the factory record of stage 1.
    void InitializeCurrentLoops(const CurrentLoopDescriptions& descriptions);
    // The same from the system information's descriptions and the power
    // board's m_is_parallel_mode.
    void InitializeCurrentLoops();

    // Bus-voltage scale and shift from the power board's "VBusScale".
    void UpdateFixedPointScaling(std::uint16_t vbus_scale);
    // Bus-voltage counts of a voltage (volts x 2^shift / 16516, truncated)
    // and volts of counts (rounded), at the present bus-voltage shift.
    static std::int64_t BusVoltsToCounts(std::int64_t volts)
    {
        return volts * (std::int64_t{1} << s_bus_voltage_shift.load()) / BUS_COUNTS_DIVISOR;
    }
    static std::int64_t BusCountsToVolts(std::int64_t counts)
    {
        const unsigned shift = s_bus_voltage_shift.load();
        return (counts * BUS_COUNTS_DIVISOR + (std::int64_t{1} << (shift - 1))) >> shift;
    }
    // The same from the system information's power-board description.
    void UpdateFixedPointScaling();

    // The board descriptions and what follows from them.
    CSystemInfo& GetSystemInfo() { return m_system_info; }

    // The window of power stage 1 or 2; null for any other id.
    CFpgaControlModule* GetPowerStageWindow(std::uint16_t power_stage_id);

    // The simulated FPGA and its parts.
    vrx_offline::CFpga& GetFpga() { return *m_fpga; }
    CFpgaGeneralPurposeFake& GetGeneralPurposeFake();
    CFpgaCyclicFake& GetCyclic();
    CFpgaFieldbusFake& GetFieldbus();
    CFpgaRmmFake& GetRmmFake();

    // The power board, the command interface of its flash and the type value
    // of its FPGA (resident bits 0xB000 included).
    CPowerBoard& GetPowerBoard() { return *m_power_board; }
    // True when axis 1 runs on two paralleled power stages, each with its own
    // current feedback (the power board's parallel mode).
    bool HasSecondCurrentFeedbackStage() const;
    CFpgaRmmFlash& GetRmmFlash() { return m_rmm_flash; }
    std::uint16_t GetPowerFpgaType() const { return m_power_fpga_type; }
    void SetPowerFpgaType(std::uint16_t type) { m_power_fpga_type = type; }
    // Replaces the power board's file table by the five files of its
    // current flash layout.
    void BuildPowerBoardFileTable();

    // ---- power-board start-up and command words ----
    // Brings up the link and the power board's FPGA image (TEST.STARTPBCOMM).
    EStatus StartPowerBoard();
    // Takes the link down (TEST.STOPPBCOMM); 1 when it still reports up.
    EStatus StopPowerBoardCommunication();
    // Brings the link and the cyclic data up again (TEST.RESTARTPBCOMM).
    EStatus RestartPowerBoardCommunication();
    // Location 0 the control board, 1 the power board; any other location
    // is an assertion.
    EStatus SetFanCommand(std::uint8_t location);
    EStatus SetStatusControlRegister();
    // Sets up the PWM of the fan of an index (0 or 1) at its location, once
    // per index: the index's duty takes `duty`, the location is marked
    // present (power board: the status/control register; control board:
    // bits 0 to 5 of the same layout into its own register), and when the
    // location's fan flag is set it is cleared and the fan command sent.
    // A later call for the same index, or an index or location beyond 1,
    // does nothing.
    EStatus ConfigureFanPwm(std::uint8_t location, std::uint16_t index, std::uint16_t duty);
    // The words as composed from the process-wide inputs.
    static std::uint32_t ComposeFanCommand();
    std::uint32_t ComposeStatusControlWord() const;
    // Runs on the thread that reconfigures the power board's FPGA, after
    // every reconfiguration.
    void OnPowerBoardReconfigured(CModuleMasterFlash::ReconfigureType target);
    // The operational image from a test image or from the firmware package.
    EStatus DownloadPowerBoardFpgaImage(std::uint16_t fpga_type);
    EStatus WritePowerBoardFpgaImage(const std::uint8_t* data, std::uint32_t size);
    // True when the test image of that type was read from the control
    // board's flash (its version text into `version`, 64 bytes).
    bool LoadPowerBoardTestImage(char* version, std::vector<std::uint8_t>& image, std::uint16_t fpga_type);
    // S7 names for the type 0x29 (resident bits ignored), else the plain ones.
    static PowerBoardImageNames GetPowerBoardImageNames(std::uint16_t fpga_type);
    // The firmware package the operational image is taken from (null: none).
    void SetPackageDirectory(const CPackageDirectory* package) { m_package_directory = package; }
    // The drive's firmware package index; null before the core hands it over.
    const CPackageDirectory* GetPackageDirectory() const { return m_package_directory; }

    // ---- keywords ----
    // The hardware interface's keywords; the fault module's when it is set.
    void RegisterCommands(CCommandList& list);
    // Thousandths of a volt of a processor ADC channel (HW.VADC#).
    EStatus ReadAdcMillivolts(std::uint16_t channel, std::uint32_t& value);
    // Keyword 1242: the safe-torque-off pulse counter of power stage 1 or
    // 2; 60 for any other instance.
    CExpected<std::uint16_t> ReadStoPulseCounter(std::uint16_t instance);
    // Thousandths of a volt of the bus (VBUS.VALUE).
    std::int32_t ReadBusVoltage() const;
    // DRV.FLASHDUMP: one 64 KiB sector of the QSPI flash.
    EStatus DumpFlashSector(CCharBuf& out, const char* argument);
    EStatus SetGatePattern(std::uint8_t pattern);
    std::uint8_t GetGatePattern() const;
    EStatus SetTestMode(std::uint8_t on);
    EStatus SetRegenerationTestValue(std::uint16_t value);

    // ---- FPGA blocks ----
    // 1 for a length above 8 (nothing stored).
    EStatus StoreCanFrame(std::uint16_t identifier, std::uint8_t length, const std::uint8_t* data);
    const CanFrame& GetLastCanFrame() const { return m_last_can_frame; }
    const std::map<std::uint16_t, CanFrame>& GetCanFrames() const { return m_can_frames; }
    CFpgaSynchTimer& GetSynchTimer() { return *m_synch_timer; }
    CFpgaSafetyUart& GetSafetyUart(std::uint16_t index) { return *m_safety_uarts.at(index); }
    // The simulated safety modules that answer in place of the module.
    CSmmSimulation& GetSmmSimulation() { return *m_smm_simulation; }
    CPassThroughPlusSimulation& GetPassThroughPlusSimulation() { return *m_ptplus_simulation; }
    CFpgaHousekeeping& GetHousekeeping() { return *m_housekeeping; }
    CFpgaBrake& GetBrake(std::uint16_t index) { return *m_brakes.at(index); }
    // The brake configuration byte of the board (0 on the simulated drive);
    // each brake control takes it as its brake type after start-up.
    std::uint8_t GetBrakeConfiguration() const { return m_brake_configuration; }
    void SetBrakeConfiguration(std::uint8_t configuration) { m_brake_configuration = configuration; }
    // The FPGA feedback modules, empty until the drive core adds one per
    // module that the FPGA description counts ("FB#").
    std::vector<std::unique_ptr<CFpgaFeedback>>& GetFeedbacks() { return m_feedbacks; }
    // Builds, and owns, the feedback module of FPGA module index `index`
    // (the module of channel index + 1) over its register window (0x2400)
    // and its data window (0x2800) in that module.
    CFpgaFeedback& AddFeedbackModule(CIndex index);
    // The feedback module of channel `id`; none is a broken invariant.
    CFpgaFeedback& GetFeedbackModule(CId id);
    // The module masters of the smart feedback adapters (owned here) and the
    // adapters the drive core builds over them (owned by the core, which
    // empties the list before they go). The list is the system information's,
    // so every component sees the same adapters.
    void AddExternalModuleMaster(std::unique_ptr<IFpgaModuleMaster> fpga_side, std::unique_ptr<CModuleMaster> master);
    void AddAdapter(CSmartFeedbackAdapter& adapter) { m_system_info.AddAdapter(adapter); }
    void ClearAdapters() { m_system_info.ClearAdapters(); }
    const std::vector<CSmartFeedbackAdapter*>& GetAdapters() const { return m_system_info.GetAdapters(); }
    // The adapter serving feedback channel index `index` (0-based), or null.
    CSmartFeedbackAdapter* GetAdapter(std::size_t index) const
    {
        const std::vector<CSmartFeedbackAdapter*>& adapters = GetAdapters();
        return index < adapters.size() ? adapters[index] : nullptr;
    }
    CUartPassThrough& GetUartPassThrough() { return *m_uart_pass_through; }
    std::uint16_t GetPwmInterfaceCount() const { return m_pwm_interface_count; }

    // The QSPI flash, its driver (null when none could be made) and the data store.
    CQSpiFake& GetQSpiFlash() { return m_qspi_flash; }
    CFlashDriver* GetFlashDriver() { return m_flash_driver.get(); }
    FlashDataStorage* GetDataStorage() { return m_data_storage.get(); }

    CFpgaControlModule& GetHousekeepingWindow() { return m_housekeeping_window; }
    CFpgaControlModule& GetRmmWindow() { return m_rmm_window; }
    CFpgaControlModule& GetDigitalIoWindow() { return m_digital_io_window; }
    // The digital-I/O block: its configuration window and the cyclic words.
    CFpgaDigitalIO GetFpgaDigitalIO();
    // HW.PUSHBUTTON.
    PushButtonSetting GetPushButtonSetting() const { return m_push_button_setting; }
    CFpgaControlModule& GetCaptureWindow() { return m_capture_window; }
    CFpgaControlModule& GetBrakeWindow(std::uint16_t index) { return *m_brake_windows.at(index); }
    CADCZynqInterface& GetAdc() { return m_adc; }
    float& GetAdcChannel0Source() { return m_adc_channel0_source; }
    CDmaDriver& GetDmaDriver() { return m_dma_driver; }
    CFpgaCurrentLoop& GetCurrentLoop(std::uint16_t index) { return *m_current_loops.at(index); }
    vrx::CMutex& GetHardwareMutex() { return m_hardware_mutex; }
    // The word the bus-voltage supervision reads power-board register 0x1014
    // into, under the hardware mutex.
    std::uint32_t& GetPowerBoardReadWord() { return m_power_board_read_word; }

    CFpgaFaults* GetFpgaFaults() { return m_fpga_faults; }
    void SetFpgaFaults(CFpgaFaults* faults) { m_fpga_faults = faults; }
    // The pin-state number of the safety module's ready signal.
    std::uint8_t m_safety_ready_pin = SAFETY_READY_PIN;
    // The pin-state number of the safety module's presence signal.
    std::uint8_t m_safety_present_pin = SAFETY_PRESENT_PIN;
    // The hardware description's variant byte (2 gives the action table's
    // row 1 output 9 by default).
    std::uint8_t GetVariantByte() const { return m_variant_byte; }
    void SetVariantByte(std::uint8_t variant) { m_variant_byte = variant; }
    // The safety option code of the hardware description (the model's
    // safety option: 2 and 3 the safe motion monitor, 3 its full set).
    std::uint8_t m_safety_option_code = 0;

    // True when either start-up override flag is set (nothing sets them).
    static bool IsStartupOverrideActive();

    // Process-wide values of the hardware interface, set by its constructor.
    static std::uint32_t m_1msTimer;
    static std::uint8_t enable_cyclic_test;
    // The bus-voltage scaling is written by the start-up after the service
    // thread runs, which reads it for the simulated bus voltage.
    static std::atomic<std::uint32_t> s_bus_voltage_scale;
    static std::atomic<std::uint16_t> s_bus_voltage_shift;
    static std::uint8_t s_startup_override[2];
    static inline std::atomic<std::uint8_t> s_gain_table_write_flag{0};
    static std::uint8_t s_test_mode;
    static std::uint8_t s_gate_pattern;
    static std::uint8_t s_regeneration_flag;
    static std::uint8_t s_inrush_relay_flag;
    static std::uint16_t s_fan_duty[2];
    static std::uint8_t s_fan_flag[2];
    static std::uint16_t s_bus_voltage_converter_value;
    // Inputs of the power-board status/control word that the constructor
    // leaves alone: fan-location codes and present flags (0 control board,
    // 1 power board).
    static std::uint8_t s_fan_location_code[2];
    static std::uint8_t s_fan_location_present[2];
    // Set once a fan control has set up the PWM of fan index 0 or 1.
    static std::uint8_t s_fan_pwm_configured[2];

    // The homing offset stored for an axis (1 or 2) in the drive's FRAM,
    // kept in memory here: a valid flag and the offset.
    bool IsHomingOffsetValid(std::uint16_t axis_id) const;
    std::int64_t ReadHomingOffset(std::uint16_t axis_id) const;
    void WriteHomingOffset(std::uint16_t axis_id, std::int64_t offset);
    void ClearHomingOffset(std::uint16_t axis_id);
    // The description bits of the simulated hardware (the ideal feedback reads them).
    const std::uint32_t& GetSimulatedHardwareBits() const { return m_simulated_hardware_bits; }
    // True when the control board describes analog inputs or outputs (the
    // axes then offer the Analog command source).
    bool HasAnalogIo() const;
    // The drive current-scale table: per axis (from 1) the scale s with
    // current counts = mA x 16931 / (s x 1000); 0 until the drive core sets it.
    // The hardware status flags (bit 2: the firmware package's control-board
    // FPGA differs from the board's; bit 3: a test image runs on the power board).
    std::uint32_t GetHardwareStatusFlags() const { return m_hardware_status_flags; }
    void SetHardwareStatusFlags(std::uint32_t bits) { m_hardware_status_flags |= bits; }
    // The hardware layer's process-wide flag that gates the write of the
    // current-loop gain table and selects the queued mode of the module-master
    // service channels (0 at start and again at each construction; nothing
    // in this build sets it).
    static std::uint8_t GetGainTableWriteFlag() { return s_gain_table_write_flag.load(); }
    static void SetGainTableWriteFlag(std::uint8_t flag) { s_gain_table_write_flag.store(flag); }
    // The commutation module of power stage 1 or 2 (null for other ids).
    CFpgaCommutation* GetCommutation(std::uint16_t power_stage_id);
    // The commutation-offset write of a module's channel; the last offset of
    // each channel is kept (0 for channels without a module).
    void WriteCommutationOffset(std::uint16_t channel, std::uint16_t offset);
    std::uint16_t GetCommutationOffset(std::uint16_t channel) const;
    double GetCurrentScale(std::uint16_t axis_id) const
    {
        return axis_id >= 1 && axis_id <= m_current_scales.size() ? m_current_scales[axis_id - 1U] : 0.0;
    }
    void SetCurrentScale(std::uint16_t axis_id, double scale)
    {
        if (axis_id >= 1 && axis_id <= m_current_scales.size()) {
            m_current_scales[axis_id - 1U] = scale;
        }
    }

    // Members that other components reach directly.
    std::uint16_t m_housekeeping_copies[3] = {0, 0, 0};
    // The simulated-hardware word (SimulatedHardware).
    std::uint32_t m_simulated_hardware_bits = 0;
    // Set by the service thread when it applies the simulated hardware bits;
    // read by the bus-voltage reading on any thread.
    std::atomic<std::uint16_t> m_simulated_bus_voltage_sample{0};
    std::uint8_t enable_cyclic_test_auto_write = 0;
    std::uint16_t cyclic_test_flags = 0;
    std::uint16_t cyclic_test_sync_timer_period = 0;
    std::uint16_t cyclic_test_iqcommand = 0;
    std::uint16_t cyclic_test_write_value = 0;
    std::uint16_t cyclic_test_read_value = 0;
    std::uint32_t m_power_board_read_word = 0;
    // The board fault word, reported as fault source 7 by the supervision
    // (bit 0x80: fans described on both boards).
    std::uint32_t m_board_fault_word = 0;
    std::uint32_t m_x23_resistance = 0;
    std::uint8_t m_x23_resistance_valid = 1;
    std::uint8_t m_current_sensor_type_stage1 = 0;
    std::uint16_t m_regeneration_test_value = 0;
    PushButtonSetting m_push_button_setting = PushButtonFromDescription;
    std::uint8_t m_is_crashed = 0;
    std::uint8_t m_boot_mode = 1;  // 0 JTAG, 1 Flash, 5 SD card
    std::uint32_t m_hardware_status_flags = 0;
    // Axis mode of the board (3 keeps bit 7 of an axis's disable-sources mask).
    std::uint8_t m_axis_mode = 0;
    // The hardware description's safety-option word (SafetyOption): bit 0
    // the safe motion monitor (with safety over EtherCAT) is fitted, bit 1
    // the pass-through plus card. The safety system chooses its card by it, a stop request
    // goes to the safety card first while bit 0 is set, and the CANopen stack
    // builds its safety objects from it.
    std::uint32_t m_safety_option_word = 0;
    // Option word of the drive hardware; with bit 0 or 1 set the q current
    // feedback is derived from the command (no feedback measured).
    std::uint32_t m_drive_option_word = 0;

private:
    void ApplyFanDefaults(std::uint8_t compliance_rating);

    // The simulated safety modules, built first and deleted last.
    std::unique_ptr<CSmmSimulation> m_smm_simulation;
    std::unique_ptr<CPassThroughPlusSimulation> m_ptplus_simulation;
    std::unique_ptr<vrx_offline::CFpga> m_fpga;
    CFpgaControlModule m_housekeeping_window;
    CFpgaControlModule m_rmm_window;
    CFpgaRmmFlash m_rmm_flash;
    float m_adc_channel0_source = 0.0f;
    CADCZynqInterface m_adc;
    std::unique_ptr<CFpgaSynchTimer> m_synch_timer;
    std::array<std::unique_ptr<CFpgaSafetyUart>, 2> m_safety_uarts;
    std::unique_ptr<FlashDataStorage> m_data_storage;
    CFpgaFaults* m_fpga_faults = nullptr;  // not owned; set by the drive core
    std::unique_ptr<CFpgaHousekeeping> m_housekeeping;
    // The digital I/O registers; GetFpgaDigitalIO hands them with the cyclic
    // area to the digital I/O manager.
    CFpgaControlModule m_digital_io_window;
    CanFrame m_last_can_frame;
    std::map<std::uint16_t, CanFrame> m_can_frames;
    CSystemInfo m_system_info;
    CDmaDriver m_dma_driver;
    std::array<std::unique_ptr<CFpgaControlModule>, 2> m_brake_windows;
    std::array<std::unique_ptr<CFpgaBrake>, 2> m_brakes;
    std::uint8_t m_brake_configuration = 0;
    std::uint8_t m_variant_byte = 0;
    CFpgaControlModule m_capture_window;
    std::unique_ptr<CFpgaSynchCan> m_synch_can;
    std::vector<std::unique_ptr<IFpgaModuleMaster>> m_fpga_module_masters;
    // The link objects over m_fpga_module_masters; they go first.
    std::vector<std::unique_ptr<CModuleMaster>> m_module_masters;
    // The power-stage windows (the FPGA's ideal-motor blocks), which the
    // commutation blocks write through.
    std::array<std::unique_ptr<CFpgaControlModule>, POWER_STAGE_COUNT> m_power_stage_windows;
    // The feedback modules' register and data windows and the modules over
    // them, filled by the drive core (AddFeedbackModule).
    std::vector<std::unique_ptr<CFpgaControlModule>> m_feedback_windows;
    std::vector<std::unique_ptr<CFpgaControlModule>> m_feedback_windows_2;
    std::vector<std::unique_ptr<CFpgaFeedback>> m_feedbacks;
    CQSpiFake m_qspi_flash;
    std::unique_ptr<CPowerBoard> m_power_board;
    std::uint16_t m_power_fpga_type = 0;
    std::unique_ptr<CFlashDriver> m_flash_driver;
    std::unique_ptr<CUartPassThrough> m_uart_pass_through;
    std::array<std::unique_ptr<CFpgaCurrentLoop>, POWER_STAGE_COUNT> m_current_loops;
    std::array<std::unique_ptr<CFpgaCommutation>, POWER_STAGE_COUNT> m_commutations;
    std::array<std::uint16_t, POWER_STAGE_COUNT> m_commutation_offsets{};
    vrx::CMutex m_hardware_mutex{false};
    // The named files of the power board's module flash, as the system
    // information reaches them.
    std::unique_ptr<CPowerBoardFiles> m_power_board_files;
    const CPackageDirectory* m_package_directory = nullptr;
    std::uint16_t m_pwm_interface_count = 1;
    struct SHomingOffset
    {
        bool valid = false;
        std::int64_t offset = 0;
    };
    std::array<SHomingOffset, POWER_STAGE_COUNT> m_homing_offsets{};
    std::array<double, POWER_STAGE_COUNT> m_current_scales{};
};
