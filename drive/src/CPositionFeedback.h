// One feedback channel of the drive (FB1 to FB5): its user parameters, its
// identification (automatic search or the selected type) with the state and
// identified types, its software fault bits and the axes' reset
// registrations. Identification runs under the channel mutex.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CFpgaFaults.h"
#include "CId.h"
#include "CMutex.h"
#include "CUnits.h"
#include "EStatus.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/CNoFeedback.h"
#include "Feedback/CUniFeedbackNone.h"
#include "Feedback/EncoderSafetyInfo.h"
#include "Feedback/FeedbackType.h"
#include "IFeedbackChannel.h"

class CAxisManager;
class CCommandList;
class CFpgaCyclicDouble;
class CFpgaFeedback;
class CGantryControl;
class CHwInterface;
class CScaledFeedback;
class CSmartFeedbackAdapter;
class CTessaformDrive;
class FlashDataStorage;
struct ModelFeedbackLink;
struct SFeedbackConfig;

class CPositionFeedback final : public IFeedbackChannel
{
public:
    static constexpr const char* SOURCE_PATH = "drive/src/CPositionFeedback";
    // Identification states.
    static constexpr std::uint32_t STATE_FAILED = 0;
    static constexpr std::uint32_t STATE_IDENTIFIED = 1;
    static constexpr std::uint32_t STATE_RUNNING = 2;
    static constexpr std::uint32_t STATE_NEVER = 3;
    static constexpr std::uint32_t STATE_NO_MOTOR_DATA = 4;
    // The circuit type of a channel description whose motor temperature
    // sensor sits on the smart feedback adapter.
    static constexpr std::uint8_t TEMPERATURE_SENSOR_ON_SFA = 1;
    // Software fault bits the channel sets itself.
    static constexpr std::uint32_t FAULT_INIT_SEQUENCE = 0x20;
    static constexpr std::uint32_t FAULT_SET_TYPE = 0x20000;
    static constexpr std::uint32_t FAULT_MOTOR_DATA = 0x40000;
    static constexpr std::uint32_t FAULT_MULTITURN_RESTORE = 0x10000000;
    static constexpr std::uint32_t FAULT_SFA_TYPE = 0x40000000;

    using IdentificationObserver = std::function<void(CId, std::int16_t)>;

    // The hardware and neighbours a channel works with, none owned. The
    // drive core always gives a module (a channel without one stops its
    // build); a channel built without one, as unit tests do, holds a device
    // without FPGA access and takes the no-device path for every type but
    // No Encoder.
    struct SHardware
    {
        CFpgaFeedback* fpga = nullptr;
        CHwInterface* hw = nullptr;
        CAxisManager* axes = nullptr;
        CTessaformDrive* tessaform = nullptr;
    };

    // `selectable_types`: -1 first, then the types the channel's circuit serves.
    CPositionFeedback(CId id, std::uint8_t connector, const std::vector<std::int16_t>& selectable_types);
    CPositionFeedback(CId id, std::uint8_t connector, const std::vector<std::int16_t>& selectable_types,
                      const SHardware& hardware);
    ~CPositionFeedback() override;
    CPositionFeedback(const CPositionFeedback&) = delete;
    CPositionFeedback& operator=(const CPositionFeedback&) = delete;

    // Identifies the selected type, or searches when it is -1 (auto).
    // Runs on main at start-up and on service_thread.
    void Identify() override;
    bool IsIdentifying() const { return m_identifying; }
    std::uint32_t GetIdentificationState() const { return m_state; }
    std::int16_t GetIdentifiedType() const override { return m_identified_type; }
    void SetIdentifiedType(std::int16_t type) { m_identified_type = type; }
    std::int16_t GetLastIdentifiedType() const { return m_last_identified_type; }
    void SetLastIdentifiedType(std::int16_t type) { m_last_identified_type = type; }
    bool IsDeviceIdentified() const;
    void SetConnectorActive(bool active) override;
    bool IsConnectorActive() const override { return m_connector_active; }
    // Connector active, or No Encoder selected.
    bool IsUsable() const;
    std::uint32_t GetSoftwareFaultBits() const { return m_software_faults; }
    void RaiseMotorDataFault() override { m_software_faults |= FAULT_MOTOR_DATA; }
    CFeedbackUserParameters& GetUserParameters() override { return m_user_parameters; }
    // The channel's units: positions in counts (the feedback defaults).
    CUnits* GetUnits() override { return &m_units; }
    // "X" and the connector number and ".MODE".
    std::string GetConnectorModeKeyword() const override;
    // The encoder record the safety card reads.
    const EncoderSafetyInfo& GetEncoderSafetyInfo() const { return m_encoder_safety_info; }
    std::uint8_t GetConnector() const override { return m_connector; }
    // The multi-turn restore of the position initialisation: `position` is
    // the encoder's, `multiturn_bits` the device's multi-turn bit count. The
    // stored values are accepted when they differ from the encoder by at most
    // one compared unit and give the upper multi-turn bits; otherwise the
    // encoder position stays, the stored copies take its values and fault bit
    // 0x10000000 is set.
    std::int64_t RestoreMultiturn(std::int64_t position, std::uint32_t stored_multiturn,
                                  std::uint8_t stored_singleturn, std::uint8_t multiturn_bits);
    std::uint32_t GetStoredMultiturn() const { return m_stored_multiturn; }
    std::uint8_t GetStoredSingleturn() const { return m_stored_singleturn; }
    // One step of the Hall sequence check: whether the commutation angle
    // lies in the window of the mapped Hall state (1 to 6; its centre plus
    // `offset`, half width 5461 plus the allowed error). Two states outside
    // their windows make the sequence invalid.
    void EvaluateHallState(std::uint8_t state, std::uint16_t angle, std::uint16_t offset);
    bool IsHallSequenceFaulty() const { return m_hall_sequence_fault; }
    void AddIdentificationObserver(IdentificationObserver observer) { m_observers.push_back(std::move(observer)); }

    // ---- IPositionFeedback ----
    void AttachReset(FeedbackResetNotifier::SRegistration* registration) override;
    void DetachReset(FeedbackResetNotifier::SRegistration* registration) override;
    // Nothing to do: the channel works the same whichever axis uses it, and
    // it reaches the axes through its reset registrations.
    void UseChanged() override {}
    void SetAxis(IAxis* /*axis*/) override {}
    std::int64_t* GetPositionAddress() override { return &m_position; }
    std::int32_t* GetCurrentLoopValueAddress() override { return &m_current_loop_value; }
    std::uint16_t GetType() const override { return static_cast<std::uint16_t>(m_identified_type); }
    std::uint8_t GetNumber() const override { return static_cast<std::uint8_t>(m_id.Get()); }
    // The device's resolution (FB#.RES), after the unit text of the
    // mechanical type; the interface answer is its low 32 bits.
    std::uint32_t GetResolution() const override { return static_cast<std::uint32_t>(ReadResolution()); }
    std::uint64_t ReadResolution() const;
    void SetPitch(std::uint32_t pitch) override { m_user_parameters.SetMotorPitch(pitch); }
    void SetPoles(std::uint16_t poles) override { m_user_parameters.SetMotorPoles(poles); }
    void SetMechanics(std::uint8_t mechanical_type) override;
    // Inline, as the warning bits below: the drive's cycle asks for both.
    std::uint32_t GetFaultBits() const override
    {
        if (!m_connector_active && m_user_parameters.GetFeedbackType() == FEEDBACK_NO_ENCODER) {
            return 0;
        }
        const std::uint32_t device = m_device->HasDeviceFaults() ? m_device->GetDeviceFaults() : 0U;
        if (m_state == STATE_RUNNING) {
            return m_software_faults | device;
        }
        return ReadFpgaFaultRegister() | m_software_faults | device;
    }
    // A load or reset of the parameters: in auto identification the last
    // identified type is the one the channel found (runs on service_thread,
    // or the starting thread for the start-up restore).
    void AfterNvLoad() override;
    // A load ends with the mechanical type its files or lines wrote last,
    // whatever the axis derived from the motor type on the way (the restored
    // feedback selection and source start the device and reload the motor
    // data): an NV load at its stage LoadFinished, after the axes, any other
    // load (a card file's) when it ends.
    void OnParameterLoad(std::uint8_t stage) override;
    void OnParameterLoadEnded() override;
    // FB#.MECHTYPE written; during a load's files, remembered for its end.
    EStatus WriteMechType(CFeedbackUserParameters::MechType type);
    // 0 nothing identified, 1 identified without commutation information
    // (the motor needs a commutation search), 2 identified with it.
    std::uint8_t GetDeviceState() const override;
    // An identified absolute type whose device counts turns.
    bool IsAbsoluteMultiturn() const override;
    // An identified type of the absolute-position group.
    bool IsAbsolute() const override;
    // The mechanical type (FB#.MECHTYPE) is linear.
    bool IsLinearMotor() const override;
    // The device reads a memory with the motor's data.
    bool HasMotorMemory() const override;
    // A block-model feedback (identified type 57 to 61).
    bool IsModelFeedback() const override;
    // Bit 16 of register 20 of the active FPGA interface; a failed read
    // answers false.
    bool GetFeedbackMode() const override;
    // Stores the mode in the active interface's module, pending its write.
    void SetFeedbackMode(bool on) override;
    bool ClearFeedbackFaults(bool used_by_axis) override;
    // The FPGA warning word of the channel, and warning bit 0x40000 while
    // the Hall sequence is invalid.
    std::uint32_t GetWarningBits() const override
    {
        std::uint32_t warnings = m_hall_sequence_fault ? WARNING_HALL_SEQUENCE : 0U;
        const std::uint16_t index = m_id.Get() - 1U;
        if (!m_connector_active || m_user_parameters.GetFeedbackType() == FEEDBACK_NO_ENCODER ||
            m_state == STATE_RUNNING) {
            return warnings;
        }
        if (m_active_warnings != nullptr) {
            warnings |= *m_active_warnings;
        } else if (m_hardware.hw != nullptr && index < CFpgaFaults::FEEDBACK_CHANNELS) {
            warnings |= CFpgaFaults::RegisterImage()[CFpgaFaults::FEEDBACK_WARNINGS_1 + index];
        }
        return warnings;
    }

    static constexpr std::uint32_t WARNING_HALL_SEQUENCE = 0x40000;
    static constexpr std::uint16_t HALL_WINDOW_ALLOWED_ERROR = 2730;

    // ---- device and FPGA side ----
    static constexpr std::uint32_t FAULT_STORE_MULTITURN_TYPE = 0x20000000;
    static constexpr std::uint32_t REG_POSITION_LOW = 0;
    static constexpr std::uint32_t REG_POSITION_HIGH = 4;
    static constexpr std::uint32_t REG_HALL_BITS = 76;
    // Fault-clear registers of the channels in the general-purpose bank.
    static constexpr EStatus STATUS_NO_SFA = CmdStatus::InvalidData;

    // The current device: the embedded none device while nothing is identified.
    CFeedback* GetDevice() override { return m_device; }
    std::int32_t GetEncoderTemperature() const override;
    void MeasureEncoderTemperature() override;
    bool IsEncoderTemperatureIdle() const override;
    bool IsEncoderTemperatureReady() const override;
    bool HasEncoderTemperature() const override;
    bool IsEncoderTemperatureEnabled() const override { return m_temperature_enabled; }
    bool IsNoneDevice() const { return m_device == m_none_device; }
    std::int16_t GetSelectedFeedbackType() const override { return m_user_parameters.GetFeedbackType(); }
    // The current device sends its configuration again.
    void Reconfigure() override { m_device->Reconfigure(); }
    // False while the adapter serves the selected type: an adapter is fitted
    // and the selected type is 100 or above.
    bool IsDriveInterfaceSelected() const override
    {
        return m_adapter == nullptr || m_user_parameters.GetFeedbackType() < FEEDBACK_SFA_FIRST;
    }
    // Selects the adapter's feedback module and initialises the adapter;
    // 3 without an adapter, else the adapter's status.
    EStatus SetUpSfa();
    EStatus AcquireSfa() override;
    void ReleaseSfa() override;
    // Reads the encoder position from the FPGA and, with store-multiturn on
    // (and a rotary mechanism), restores the stored multi-turn bits.
    EStatus InitializePosition();
    std::uint64_t GetInitialFpgaPosition() const { return m_initial_fpga_position; }
    // Housekeeping: keeps the stored multi-turn values up to date.
    void CheckStoreMultiturn();
    // 11 while an enabled axis uses the channel; a switch-off clears the
    // multi-turn fault bits and, after start-up, the stored values.
    EStatus SetStoreMultiturnEnable(bool on);
    // Clears the channel's latched FPGA faults.
    void ClearHardwareFaults();
    // From the device when it supports it, else from the drive's sensor for
    // this channel; outputs the device does not write stay as given.
    void GetMotorTemperature(std::int32_t& value, bool& valid, bool& supported) override;
    // Chooses the input set of axis `axis`'s FPGA current loop (axes 1 and 2
    // only): the alternate set for the ideal feedback on the channel of the
    // axis's own number that the axis takes as its current-loop feedback,
    // else the normal set.
    void SelectCurrentLoopInputs(std::uint16_t axis, std::int16_t type);
    // The model-feedback slot the position record points at while a
    // block-model type is identified (null otherwise).
    const ModelFeedbackLink* GetModelFeedbackValue() const { return m_model_feedback; }
    // The cyclic Hall check (every tenth call acts), while the Hall map is
    // applied and the adapter does not serve the selected type; no thread of
    // this program drives it. The count is inline, so that the nine calls that
    // do nothing cost no call.
    void CheckHallSequence(std::uint16_t axis, std::uint16_t offset)
    {
        if (!m_hall_map_applied || !IsDriveInterfaceSelected() || m_hardware.fpga == nullptr ||
            m_hardware.axes == nullptr) {
            return;
        }
        if (++m_hall_check_counter < m_hall_check_divider) {
            return;
        }
        m_hall_check_counter = 0;
        RunHallSequenceCheck(axis, offset);
    }
    bool IsHallMapApplied() const { return m_hall_map_applied; }
    // Observer of the user parameters: a reconfigured device (bit 0x20000)
    // reads its position again. Runs on the thread that changed them.
    void OnUserParametersChanged(std::uint64_t bits);
    // A device its owner hands over for type 64 (not owned; null takes it
    // back). It becomes current at the next identification of type 64.
    void SetExternalDevice(CFeedback* device) { m_external_device = device; }

    // ---- keywords (CPositionFeedback_Commands.cpp) ----
    // FB#.FBUSDIR: 0 counts up (+1), 1 down (-1).
    using FbusDirection = std::uint8_t;
    // Signal of an adapter monitor: 0 none, 1 Hall state, 2 signal
    // amplitude, 3 sine, 4 cosine.
    using MonitorSource = std::uint8_t;
    static constexpr std::uint8_t MONITOR_COUNT = 2;

    // What the keywords reach beyond the channel; set by the drive core
    // before the keywords are registered. Null members are absent.
    struct SKeywordServices
    {
        CFpgaCyclicDouble* cyclic = nullptr;
        CGantryControl* gantry = nullptr;
    };
    void SetKeywordServices(const SKeywordServices& services) { m_services = services; }
    void SetSmartFeedbackAdapter(CSmartFeedbackAdapter* adapter) { m_adapter = adapter; }
    // Observer of the adapter's notifications: 1 identifies again, 2 restores
    // the homing offsets of the axes on this channel. Runs on the thread that
    // reconfigures the adapter.
    void OnSfaNotification(std::uint8_t notification);
    bool HasSmartFeedbackAdapter() const { return m_adapter != nullptr; }
    // The adapter's cyclic feedback record while its interface is selected
    // (null on the channel's own interface).
    const std::uint16_t* GetSfaCyclicRecord() const { return m_active_record; }
    // Set by the identification; tests and the adapter set it too.
    void SetIdentificationState(std::uint32_t state) { m_state = state; }

    // Creates the channel's FB#.* keywords in the command list; the
    // monitor keywords only when an adapter serves the channel.
    void RegisterCommands(CCommandList& list);
    void RegisterSfaCommands(CCommandList& list);

    CScaledFeedback& GetScaledFeedback();
    // Raw Hall bits mapped through the Hall map (raw when the adapter
    // serves the selected type).
    EStatus GetHallState(std::uint8_t& state);
    // 11 while an enabled axis uses the channel, 103 unless the identified
    // type is HIPERFACE DSL.
    EStatus CheckSetMultiturns() const;
    EStatus SetMultiturns(std::int32_t revolutions);
    EStatus SetFbusDirection(FbusDirection direction);
    FbusDirection GetFbusDirection() const { return m_fbus_direction == 1 ? 0 : 1; }
    // The fault numbers of the set fault bits, lowest bit first.
    std::vector<std::uint16_t> GetActiveFaultNumbers() const;
    MonitorSource GetMonitorSource(std::uint8_t index) const { return m_monitor_sources.at(index); }
    // Stores the source; a live monitor whose source fits the identified
    // type also gets the adapter's selector (its write status is the reply).
    EStatus SetMonitorSource(std::uint8_t index, MonitorSource source);
    // The monitor's value in thousandths; 0 when its data is not available.
    std::int32_t GetMonitorData(std::uint8_t index);
    bool IsMonitorSourceInUse(std::uint8_t index);
    bool IsMonitorDataAvailable(std::uint8_t index);

private:
    void AutoIdentify();
    // Remembers the identified type when the channel identified one it can remember.
    void RememberIdentifiedType();
    void IdentifyType(std::int16_t type, bool is_auto);
    void SelectNoDevice();
    // Brings up the device of the type; false when there is none.
    bool InitializeDevice(std::int16_t type);
    // The acting tenth call of CheckHallSequence: reads the commutation
    // angle of `axis` and the Hall bits and map, and evaluates the state.
    void RunHallSequenceCheck(std::uint16_t axis, std::uint16_t offset);
    // The mechanical type the load wrote last, taken back.
    void TakeLoadedMechType();

    CId m_id;
    std::uint8_t m_connector;
    CFeedbackUserParameters m_user_parameters;
    std::int16_t m_identified_type = 0;
    std::int16_t m_last_identified_type = 1;
    // From the start of an NV load to the end of its files.
    bool m_loading_parameters = false;
    // While a parameter load runs (its files or a card file's lines): the
    // FB#.MECHTYPE value it wrote last (none before the reset's defaults end).
    std::optional<CFeedbackUserParameters::MechType> m_loaded_mech_type;
    std::uint32_t m_state = STATE_NEVER;
    vrx::CMutex m_mutex;
    CUnits m_units;
    std::uint32_t m_software_faults = 0;
    bool m_connector_active = true;
    bool m_identifying = false;
    std::uint16_t m_hall_window_allowed_error = HALL_WINDOW_ALLOWED_ERROR;
    // In-window result of each mapped Hall state 1 to 6.
    std::array<bool, 6> m_hall_results{true, true, true, true, true, true};
    bool m_hall_sequence_fault = false;
    // The channel's copies of the stored multi-turn word and single-turn byte.
    std::uint32_t m_stored_multiturn = 0;
    std::uint8_t m_stored_singleturn = 0;
    std::int64_t m_position = 0;
    std::int32_t m_current_loop_value = 0;
    FeedbackResetNotifier m_reset_notifier;
    std::vector<IdentificationObserver> m_observers;

    void ConstructDevice(std::int16_t type);
    // The board's description of the feedback input a device uses: the
    // adapter's first feedback entry for an adapter type, else the channel's
    // own entry; a default one (no resolver calibration, circuit type 0)
    // when the board describes none.
    const SFeedbackConfig& BoardFeedbackEntry(bool on_adapter) const;
    void DestroyDevice();
    void WriteHallMap();
    void ReapplyCalibration(std::int16_t type);
    // The adapter's monitors take their stored sources again.
    void ReapplyMonitorSources();
    // The fault word of the active interface: the adapter's while the
    // adapter's interface is selected, else the channel's decoded FPGA fault
    // word (0 without the hardware).
    std::uint32_t ReadFpgaFaultRegister() const
    {
        if (m_active_faults != nullptr) {
            return *m_active_faults;
        }
        const std::uint16_t index = m_id.Get() - 1U;
        return m_hardware.hw != nullptr && index < CFpgaFaults::FEEDBACK_CHANNELS
                   ? CFpgaFaults::DecodedFeedbackFaults()[index]
                   : 0U;
    }
    // The active interface back to the channel's own.
    void SelectOwnInterface()
    {
        m_active_fpga = m_hardware.fpga;
        m_active_faults = nullptr;
        m_active_warnings = nullptr;
        m_active_record = nullptr;
    }
    // The adapter goes when nothing holds it: no channel user left.
    void ReleaseUnusedSfa();
    void RegisterDebugVariables();

    // The drive's store of the stored multi-turn values (none without hardware).
    FlashDataStorage* DataStore() const;

    SHardware m_hardware;
    // The none device: on the FPGA module when there is one.
    std::optional<CUniFeedbackNone> m_uni_none;
    CNoFeedback m_plain_none;
    CFeedback* m_none_device = &m_plain_none;
    CFeedback* m_device = &m_plain_none;
    // The encoder record that the EnDat and HIPERFACE DSL devices fill and the
    // safety side reads.
    EncoderSafetyInfo m_encoder_safety_info;
    // A device handed over from outside (type 64); never destroyed here.
    CFeedback* m_external_device = nullptr;
    // The identified device is built in place here.
    alignas(std::max_align_t) std::array<std::byte, CFeedback::DEVICE_STORAGE_SIZE> m_device_storage{};
    std::uint64_t m_initial_fpga_position = 0;
    std::uint32_t m_last_raw_low = 0;
    std::uint32_t m_fault_cache_register = 0;
    std::uint16_t m_initialization_timer = 0;
    std::uint16_t m_memory_checksum = 0;
    std::uint16_t m_sfa_users = 0;
    // The FPGA feedback module the device works on: the channel's own, or
    // the adapter's while SetUpSfa selected it.
    CFpgaFeedback* m_active_fpga = nullptr;
    // The adapter's fault and warning words while its interface is active
    // (null: the channel's own FPGA words).
    const std::uint32_t* m_active_faults = nullptr;
    const std::uint32_t* m_active_warnings = nullptr;
    const std::uint16_t* m_active_record = nullptr;
    // Whether the adapter's feedback description supports the type (100 up).
    bool IsSupportedBySfa(std::int16_t type) const;
    bool m_sfa_scan = false;
    std::uint8_t m_sfa_monitor_count = 0;
    std::uint8_t m_tracking_calibration_test = 0;
    const ModelFeedbackLink* m_model_feedback = nullptr;
    bool m_hall_map_applied = false;
    std::array<std::uint8_t, 3> m_hall_map_selectors{0, 1, 2};
    std::uint8_t m_hall_check_divider = 10;
    std::uint8_t m_hall_check_counter = 0;
    bool m_hall_first_check_done = false;
    std::uint32_t m_last_hall_bits = 0;
    std::uint32_t m_last_hall_map = 0;

    // ---- keyword state ----
    // The keyword groups of RegisterCommands, in registration order.
    void RegisterIdentityCommands(CCommandList& list);
    void RegisterEncoderCommands(CCommandList& list);
    void RegisterPositionCommands(CCommandList& list);
    void RegisterDeviceCommands(CCommandList& list);
    void RegisterDslAndAccessCommands(CCommandList& list);
    bool IsUsedByEnabledAxis() const { return m_user_parameters.IsUsedByEnabledAxis(); }
    bool IsMonitorLive(std::uint8_t index) const;
    // Whether the source fits the identified type (and the device's Halls).
    bool DoesMonitorSourceFit(MonitorSource source);
    // A register of the active interface: the adapter's module while
    // SetUpSfa selected it (signals, Hall state).
    EStatus ReadRegister(std::uint32_t offset, std::uint32_t& value) const;
    // A register of the channel's own module, where the channel writes its
    // Hall map and the drive's own devices (HIPERFACE DSL) work.
    EStatus ReadOwnRegister(std::uint32_t offset, std::uint32_t& value) const;
    // Bit 16 of register 20 of the active interface (FB#.FBMODE).
    EStatus ReadFeedbackMode(bool& on) const;

    SKeywordServices m_services;
    CSmartFeedbackAdapter* m_adapter = nullptr;
    std::unique_ptr<CScaledFeedback> m_scaled;
    std::int8_t m_fbus_direction = 1;
    bool m_temperature_enabled = false;
    std::array<MonitorSource, MONITOR_COUNT> m_monitor_sources{0, 0};
    // Unit texts of FB#.RES and FB#.PRES, rewritten at each read.
    mutable std::array<char, 28> m_resolution_units{};
    std::array<char, 28> m_position_resolution_units{};
};
