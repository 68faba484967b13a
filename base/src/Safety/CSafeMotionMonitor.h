// The safety card of a drive fitted with the safe motion monitor: a module
// on the serial link that supervises the safe functions of up to two axes
// and two brakes. The card starts the link, learns and shows the module's
// identity, mirrors its cyclic data in keywords, reports its faults and
// warnings, serves brake, transfer, password and encoder requests, and reads
// module values (offline from the simulated module).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "FeedbackResetNotifier.h"
#include "Safety/CDriveParameters.h"
#include "Safety/CSafeBrakeTest.h"
#include "Safety/CSafeMotionKeywords.h"
#include "Safety/CSafetyDevice.h"

class CCharBuf;
class CCommand;
class CCommandLimits;
class CFpgaCyclicDouble;
class CFpgaSafetyUart;

namespace Safety {

namespace SafeStop {
// What the card does when a safe stop of the module starts: 0 the drive
// stops the axis itself, any other value leaves it to the module.
using SafeStopMode = std::uint8_t;
}  // namespace SafeStop

class CSafeMotionMonitor : public CSafetyDevice
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CSafeMotionMonitor";
    static constexpr const char* DEBUG_CLASS = "CSafeMotionMonitor";

    // Module values this card reads.
    static constexpr std::uint16_t VALUE_BRAKE1_CURRENT = 11;
    static constexpr std::uint16_t VALUE_BRAKE2_CURRENT = 12;
    static constexpr std::uint16_t VALUE_CONFIG_ERROR = 15;
    static constexpr std::size_t VERSION_TEXT_SIZE = 20;
    static constexpr std::size_t DRIVE_VERSION_SIZE = 64;

    // Statuses.
    static constexpr std::uint16_t STATUS_MODULE_STATE = 259;
    static constexpr std::uint16_t STATUS_NOT_READY = 420;
    static constexpr std::uint16_t STATUS_NOT_CONFIGURABLE = 426;

    // Keyword numbers of the card and of the neighbours it drives.
    static constexpr std::uint16_t ID_TEST_FBUS_UART = 1231;
    static constexpr std::uint16_t ID_BRAKE_TEST_STATE = 1223;
    static constexpr std::uint16_t ID_DRIVE_SERIAL = 1735;
    static constexpr std::uint16_t ID_SET_CAPABILITIES_1 = 1232;
    static constexpr std::uint16_t ID_SET_CAPABILITIES_2 = 1233;
    static constexpr std::uint16_t ID_SBT_MOVE = 1221;
    static constexpr std::uint16_t ID_SBT_ABORT = 1222;
    static constexpr std::uint16_t ID_GENERAL_0XEA = 1334;
    static constexpr std::uint16_t ID_POSITION = 122;
    static constexpr std::uint16_t ID_SS1_STOP = 1236;
    static constexpr std::uint16_t ID_SS2_STOP = 1237;
    static constexpr std::uint16_t ID_END_STOP = 1238;
    // The first of the per-axis SS1 instance states, "AXIS#.SAFE.SS1_1.ACTIVE";
    // SS1_2 and SS1_3 follow it.
    static constexpr std::uint16_t ID_SS1_1_ACTIVE = 1317;
    static constexpr std::uint16_t ID_BRAKE_ACTION = 1246;
    static constexpr std::uint16_t ID_BRAKE_CURRENT = 1248;
    static constexpr std::uint16_t ID_FEEDBACK_TYPE = 358;

    // What the hardware description gives the card.
    struct HardwareValues
    {
        CFpgaSafetyUart* uart = nullptr;
        CFpgaSafetyUart* fsoe_uart = nullptr;
        // The cyclic channel's wait for an answer, in ms.
        std::uint32_t cyclic_wait_ms = CCyclicDataHandler::TIMING.wait_timeout_ms;
        // The parameter channel's wait for an answer, in ms.
        std::uint32_t parameter_wait_ms = CSafetyParametersDataHandler::TIMING.wait_timeout_ms;
        std::uint8_t safety_option = 0;
        std::uint8_t device_code = 0;
        std::string drive_serial;
        std::uint8_t axis_count = 1;
        CFpgaCyclicDouble* fpga_cyclic = nullptr;
        std::uint8_t brake_count = 0;
        std::string drive_firmware_version;
        bool pair_flag = false;
        bool input_mode = false;
        // The two input pins whose level goes to the module.
        std::uint8_t input_pins[2] = {0, 0};
        // The drive's current scale of axis 1 and 2, read when used (the
        // drive sets it after the card is built); 1.0 without one.
        std::function<double(std::uint16_t axis)> current_scale;
    };

    // One safe stop of the module that the drive follows (SS1 and SS2).
    class CSafeStop
    {
    public:
        static constexpr std::uint8_t KIND_SS1 = 0;
        static constexpr std::uint8_t KIND_SS2 = 1;
        static constexpr std::uint32_t DEFAULT_DECELERATION = 10000000;

        CSafeStop() = default;
        CSafeStop(std::uint16_t selector, std::uint16_t axis, std::uint16_t instance, std::uint8_t kind)
            : m_selector(selector), m_axis(axis), m_instance(instance), m_kind(kind)
        {
        }
        SafeStop::SafeStopMode GetMode() const { return m_mode; }
        void SetMode(SafeStop::SafeStopMode mode) { m_mode = mode; }
        std::uint32_t GetDeceleration() const { return m_deceleration; }
        void SetDeceleration(std::uint32_t value) { m_deceleration = value; }
        // The deceleration is used while the drive stops the axis itself.
        bool IsDecelerationUsed() const { return m_mode == 0; }

        bool m_last_state = false;
        SafeStop::SafeStopMode m_mode = 0;
        std::uint32_t m_deceleration = DEFAULT_DECELERATION;
        // The stop's function bit in the axis's function group of the cyclic
        // data: high byte the byte (0 to 4), low byte the mask.
        std::uint16_t m_selector = 0;
        std::uint16_t m_axis = 0;
        std::uint16_t m_instance = 0;
        std::uint8_t m_kind = KIND_SS1;
    };

    // The test of the safety fieldbus UART (SAFE.TESTFBUSUART).
    class CUartInterfaceTester
    {
    public:
        static constexpr std::uint8_t ANSWER_LENGTH = 62;
        CUartInterfaceTester(CCommandList* list, CFpgaSafetyUart* uart, std::uint8_t axis_count)
            : m_list(list), m_uart(uart), m_axis_count(axis_count)
        {
        }
        // Runs on the thread of the keyword.
        std::uint16_t Run();

    private:
        std::uint16_t ResetAndWait();
        std::uint16_t Exchange();
        std::uint16_t RunAction(std::uint16_t id);
        std::uint8_t ReadState();

        CCommandList* m_list;
        CFpgaSafetyUart* m_uart;
        CUartFrame m_rx_frame;
        CUartFrame m_tx_frame;
        std::uint8_t m_axis_count;
    };

    // What a position feedback calls when it is reset: feedbacks 1 and 2
    // keep their Hiperface DSL encoders in step with the module, feedback 3
    // its EnDat encoder.
    class FeedbackResetFunction : public FeedbackResetNotifier::IResetFunctions
    {
    public:
        FeedbackResetFunction(CSafeMotionMonitor& card, std::uint16_t feedback, CCommandList* list)
            : m_card(card), m_feedback(feedback), m_list(list)
        {
        }
        // Runs on the thread that resets the feedback.
        void OnReset();
        void OnCurrentLoopFeedbackReset() override { OnReset(); }
        void OnVelocityLoopFeedbackReset() override { OnReset(); }
        void OnPositionLoopFeedbackReset() override { OnReset(); }
        void OnGearFeedbackReset() override { OnReset(); }

    private:
        CSafeMotionMonitor& m_card;
        std::uint16_t m_feedback;
        CCommandList* m_list;
    };

    CSafeMotionMonitor(const HardwareValues& values, CCommandList& list, const SafetyAxisContext& context,
                       const Settings& settings);
    ~CSafeMotionMonitor() override;

    // ---- identity and version ----
    // Runs on main during start (the offline host in place of the module).
    void SetFirmwareVersionText(const char* text) override;
    void ReadFirmwareVersion() override;
    void UpdateFirmwareGeneration() override;
    std::uint8_t GetFirmwareGeneration() override { return m_firmware_generation; }
    // 2 from module firmware 1.2 on, 1 below it or while it is unread.
    std::uint8_t GetParameterRevision() override { return m_firmware_generation < 2 ? 1 : 2; }
    std::uint8_t GetSafetyOption() override;
    std::uint8_t GetSafeId() override { return m_safe_id; }
    std::uint8_t GetSafeIdStatus() override { return static_cast<std::uint8_t>(m_safe_id_status); }
    std::uint16_t GetStateSafeIdCrc(std::uint8_t& state, std::uint8_t& safe_id, std::uint32_t& crc) override;
    std::uint16_t ReadValue(std::uint16_t number, void* buffer, std::uint8_t type, std::uint8_t length) override;
    std::uint16_t ReadValueFromModule(std::uint16_t number, void* buffer, std::uint8_t type,
                                      std::uint8_t length) override;
    bool IsSinDualEnabled(std::uint16_t instance) override;
    bool IsSoutDualEnabled(std::uint16_t instance) override;
    void AttachSmmSimulation(CSmmSimulation& simulation) override;
    void SetUart(CFpgaSafetyUart& uart) override;
    CFpgaCyclicDouble* GetIoRegisters() override { return m_fpga_cyclic; }
    void SampleTime() override;
    void RegisterPeriodicFunctions(CFunctionList& list) override;
    bool InitializeBeforeThreadsStart() override;
    // Runs on service_thread.
    EStatus PrintInfo(CCharBuf& output) override;
    // The parameter handler's SafeID notification.
    void OnSafeIdNotification(std::uint8_t code, std::uint8_t safe_id);

    // ---- cyclic data, faults and warnings ----
    void Cycle() override;
    void AxisCycle(CId axis) override;
    void OnModuleStateChanged(std::uint8_t state) override;
    void UpdateFunctionState(CId axis) override;
    SafetyFaultWord GetFaults(CId axis) override;
    SafetyFaultWord GetWarnings(CId axis) override;
    CSafeStop* GetSafeStop(std::uint16_t axis, std::uint8_t kind, std::uint16_t instance);

    // ---- keywords and texts ----
    void RegisterCommands(CCommandList& list) override;
    void RegisterAxisCommands(CCommandList& list) override;
    void RegisterStateCommands(CCommandList& list) override;
    void CreateFunctionGraphs(CCommandList& list) override;
    void BuildKeywordNameMap() override;
    // The SAFE.CFGERROR text.
    EStatus PrintConfigurationError(CCharBuf& output);

    // ---- brakes ----
    bool RequestBrake(std::uint8_t kind, std::uint8_t brake) override;
    void BrakeCommandStep() override;
    void UpdateBrakeCurrents() override;
    BrakeCurrentStatus GetBrakeCurrentStatus(std::uint8_t brake, std::uint8_t value) override;
    bool GetBrakeReleasePermission(CId axis, std::uint8_t brake, bool& permission) override;
    void CheckBrakeParameters() override;
    bool InitializeAfterThreadsStart() override;
    std::uint16_t SafeBrakeTestCommand(std::uint8_t command, std::uint16_t axis, std::uint8_t brake_attached,
                                       std::uint8_t value);
    // The periodic brake test step of every axis, and of one axis: sends the
    // start command (state 1) or the abort command (state 4) to the module.
    void BrakeTestStep() override;
    void BrakeTestStep(std::uint16_t axis);
    void ResetBrakeTestState(std::uint16_t brake) override;
    // The blocked check of AXIS#.SAFE.SBT.MOVE (the start's checks).
    EStatus GetBrakeTestBlockedStatus(CId axis) override;
    // The blocked check of the nameless abort action (0 only while testing).
    EStatus GetBrakeTestAbortBlockedStatus(CId axis);
    // The action of AXIS#.SAFE.SBT.MOVE. Runs on service_thread.
    std::uint16_t StartBrakeTest(std::uint16_t axis);
    // The nameless abort action: 3 without a machine, 52 unless the axis is
    // testing, else state 4 and a service request.
    std::uint16_t AbortBrakeTest(std::uint16_t axis);
    std::uint32_t GetBrakeRequestState(std::uint8_t brake) const { return m_brake_request.at(brake - 1U); }
    bool IsBrakeInconsistent(std::uint16_t axis) const { return m_brake_inconsistent.at(axis - 1U); }
    // The test torque request of an axis (1 or 2): while it is set the
    // cyclic step applies the module's test current to the axis.
    void SetTestTorqueRequest(std::uint16_t axis, bool on);
    bool GetTestTorqueRequest(std::uint16_t axis) const { return m_apply_current.at(axis - 1U); }
    bool IsBrakeReadFailed() const { return m_brake_read_failed; }

    // ---- transfers ----
    std::uint16_t DownloadParameters(const char* file, std::uint32_t argument) override;
    std::uint16_t UploadParameters(std::uint8_t* buffer, std::uint32_t size, std::uint32_t& length) override;
    std::uint16_t UpgradeFirmware(const char* file, std::uint32_t argument) override;
    std::uint16_t ChangePassword(const char* new_password, const char* confirmation) override;
    // Validation with user name, password, date text and SafeID.
    std::uint16_t ValidateParameters(const char* user, const char* password, const char* date, std::uint8_t safe_id);
    // Invalidation (selector 0) or SafeID clearing (selector 1).
    std::uint16_t InvalidateParameters(const char* user, const char* password, const char* date,
                                       std::uint32_t selector);
    void RefreshParameterCache() override;

    // ---- encoder hooks and the UART test ----
    std::uint16_t RunUartTest() { return m_uart_tester.Run(); }
    // Axis n is active (AXIS#.ACTIVE 1) for some n of the card.
    bool IsAnyAxisActive();
    void WriteDslEncoderIds(bool force) override;
    void OnDslFeedbackIdentified(std::uint16_t feedback) override;
    FeedbackResetNotifier::IResetFunctions* GetFeedbackResetFunctions(std::uint16_t feedback_id) override;

    const char* GetFirmwareVersion() const { return m_firmware_version.data(); }
    std::uint8_t GetAxisCount() const { return m_axis_count; }
    std::uint8_t GetBrakeCount() const { return m_brake_count; }
    CSafeMotionKeywords& GetKeywords() { return *m_keywords; }
    // The configuration word of data monitor 1 or 2 (module parameters 7
    // and 8) as the user set it; 0x1100 at start.
    std::uint16_t* GetDataMonitorWord(std::uint8_t monitor) { return &m_data_monitor_words.at(monitor - 1U); }
    // How many instances the module offers for data monitor source 10.
    std::uint8_t GetSource10InstanceCount() const { return m_source10_instances; }
    void SetSource10InstanceCount(std::uint8_t count) { m_source10_instances = count; }
    CDriveParameters& GetDriveParameters() { return m_drive_parameters; }
    // Push button 1 of the front panel, handed over by the drive core.
    CPushButton* GetPushButton() const { return m_axis_context.push_button; }
    CSafeBrakeTest* GetBrakeTest() { return m_brake_test.get(); }
    CSafetyParametersDataHandler& GetParameterHandler() { return *m_parameter_handler; }
    CFirmwareUpdateDataHandler& GetFirmwareHandler() { return *m_firmware_handler; }
    CCyclicDataHandler& GetCyclicHandler() { return *m_cyclic_handler; }
    CCyclicData& CyclicData() { return m_cyclic_data; }
    const SafetyDriveValues& GetDriveValues() const { return m_drive_values; }
    CFunctionGraph* GetFunctionGraph(std::uint16_t axis) { return m_function_graphs.at(axis - 1U).get(); }
    // The acceleration limits of an axis's own acceleration keywords (the
    // whole 32-bit range when the drive gave none).
    std::shared_ptr<CCommandLimits> GetAccelerationLimits(std::uint16_t axis) const;
    void SetCertifiedPairCheck(bool on) { m_certified_pair_check = on; }
    // Replaces the cyclic handler (a test's module).
    void ReplaceCyclicHandler(std::unique_ptr<CCyclicDataHandler> handler);
    void ReplaceParameterHandler(std::unique_ptr<CSafetyParametersDataHandler> handler);

private:
    // Registers the card's SafeID reaction with a parameter handler.
    void ObserveSafeId(CSafetyParametersDataHandler& handler);
    CCommand* FindCommand(std::uint16_t id, std::uint16_t instance) const;
    // A keyword's value read internally; false when it is missing or fails.
    bool ReadKeyword(const char* name, std::uint16_t instance, std::uint64_t& value) const;
    std::uint16_t ReadByteValue(std::uint16_t number, std::uint8_t& value);
    void RunSafeStops(std::uint16_t axis);
    void UpdateDriveValues();
    void RefreshFirmwareVersionText();
    void BuildExtendedKeywordNameMap();
    void AddKeywordName(std::uint32_t number, const char* name);
    std::uint16_t ReadBrakeAttached(std::uint16_t value, std::uint16_t axis, bool& attached);
    void CheckBrake(std::uint8_t brake, std::uint64_t assignment, const bool attached[2][2]);
    void FlagAxis(std::uint16_t axis) { m_brake_inconsistent.at(axis - 1U) = true; }

    CDriveParameters m_drive_parameters;
    CCommandList* m_command_list;
    SafetyAxisContext m_axis_context;
    std::string m_drive_serial;
    std::array<char, DRIVE_VERSION_SIZE + 1> m_drive_firmware_version{};
    bool m_pair_flag;
    std::array<std::unique_ptr<FeedbackResetFunction>, 3> m_feedback_reset;
    std::map<std::uint16_t, FeedbackResetFunction*> m_feedback_reset_table;
    std::array<BrakeCurrentStatus, 2> m_brake_current_status{};
    std::array<std::uint8_t, 2> m_previous_brake_state{};
    std::array<std::uint8_t, 2> m_brake_state_byte{};
    bool m_brake_test_outage_logged = false;
    std::array<std::uint32_t, 2> m_brake_request{};
    std::array<bool, 2> m_brake_inconsistent{};
    bool m_brake_read_failed = false;
    std::array<CSafeStop, 10> m_timed_conditions;
    bool m_invalidate_cache = false;
    std::array<bool, 2> m_apply_current{};
    bool m_input_mode;
    std::uint8_t m_brake_count;
    std::array<char, VERSION_TEXT_SIZE + 1> m_firmware_version{};
    std::uint8_t m_firmware_generation = 0;
    CFpgaCyclicDouble* m_fpga_cyclic;
    CUartInterfaceTester m_uart_tester;
    std::unique_ptr<CSafeBrakeTest> m_brake_test;
    std::unique_ptr<CSafeMotionKeywords> m_keywords;
    std::array<std::uint16_t, 2> m_data_monitor_words{0x1100, 0x1100};
    std::uint8_t m_source10_instances = 1;
    std::array<std::uint8_t, 2> m_input_pins{};
    std::function<double(std::uint16_t axis)> m_current_scale;
    double CurrentScale(std::uint16_t axis) const { return m_current_scale ? m_current_scale(axis) : 1.0; }
    std::array<std::uint16_t, 2> m_last_dsl_ids{};
    std::uint32_t m_previous_capabilities = 0;
};

// True for a generation byte below 2 (module firmware below 1.2).
inline bool IsSmmVersionBelow1_2(std::uint8_t generation) { return generation < 2; }

}  // namespace Safety
