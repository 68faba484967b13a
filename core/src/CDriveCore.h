// The two-axis drive: the drive core with its axis manager, the block-model
// drive's axis signals and the feedback manager's axis registrations. Its
// other drive operations do what is true for a drive whose axes are not
// driven by cyclic tasks. Always create it on the heap.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "ActionTable/CActionTable.h"
#include "ActionTable/CActionTableResources.h"
#include "ActionTable/CSequencer.h"
#include "ActionTable/CSequencerResources.h"
#include "CAxisManager.h"
#include "CBrakes.h"
#include "Capture/CCapture.h"
#include "CConnector.h"
#include "CEnableStateLink.h"
#include "CCore.h"
#include "CFeedbackManager.h"
#include "CIoConnection.h"
#include "CManager.h"
#include "CPositionFeedback.h"
#include "CSfaImageWriter.h"
#include "CSmartFeedbackAdapter.h"
#include "CSupervisedAxes.h"
#include "CSupervision.h"
#include "Compare/CCompare.h"
#include "EEO/CEEO.h"
#include "CTessaformDrive.h"
#include "CVtnNode.h"

class CAxis;
class CImageReader;
class CImageWriter;
class TfLoader;

class CDriveCore : public CCore
{
public:
    CDriveCore();
    ~CDriveCore() override;

    void BuildSystemObjects() override;
    // The drive core's keywords in their ten steps (main, before the
    // service thread starts).
    void RegisterCommands() override;
    // DRV.CLRFAULTS: refused while the axes' command pre-check refuses;
    // otherwise the feedback usage is refreshed and every axis clears its
    // faults. Runs on service_thread.
    EStatus ClearFaults(std::uint16_t requester) override;
    // Raises the bits of a fault source on every axis; a reaction disables.
    void SetDriveFault(std::uint8_t source, std::uint32_t bits) override;
    void SetSimulationMode(bool on) override;
    // Every axis writes its current-loop gain table to the FPGA.
    void WriteCurrentLoopTables() override;
    // The drive current of every axis into the conversions and the current
    // scale (first step before the threads start).
    void SetUpCurrentScaling() override;
    // Current limits, then the core's steps, the bus reading check, the
    // axes' and feedbacks' start-up and the homing state.
    bool InitializeAfterThreadsStart() override;
    // The core's steps, the gate-drive registers, the tables, connectors,
    // adapters, block models, temperature sensors and the motor-temperature
    // limits. Runs on main before the threads start.
    EStatus InitializeBeforeThreadsStart() override;
    void MarkInitializationFailed() override;
    // "SFA" and the number of every adapter, then its information while its
    // link is up, else "Not connected".
    EStatus PrintAdapterInfo(CCharBuf& output) override;
    // Checks the block model's fieldbus mapping, then creates the fieldbus's
    // objects with the block-model drive (main, after the threads start).
    void SetUpFieldbus() override;
    // The core's low-priority functions, then the drive's own at the head of
    // both 500 ms lists: the fans and, per position feedback, its multi-turn
    // store and its encoder temperature (high priority); per FPGA feedback
    // and per axis's inertia measurement (low priority). Nothing runs them
    // in this program.
    void AddPeriodicFunctions() override;
    // The cyclic updates of a drive whose cycles run (nothing calls them in
    // this program): monitoring, the line-up node, motion, faults.
    void UpdateMonitoring() override;
    void UpdateLineUpNode() override;
    void UpdateMotion() override;
    void UpdateFaultsAndStatus() override;
    // The line-up node's readiness (always ready off a line-up).
    bool IsNodeReady() override;

    // The drive current in amperes of a rating (mA) at a peak-current byte
    // (percent), in single precision.
    static double DriveCurrent(std::uint32_t rating, std::uint8_t current_byte);
    // The current limit in counts of a peak-current byte (percent of 16931).
    static std::int16_t CurrentLimitCounts(std::uint8_t peak_current_byte);
    // The power-stage temperature in degrees that start-up takes when the
    // sensor's read fails.
    static constexpr std::int32_t FAILED_READ_DEGREES = 25;
    // The first motor-temperature limit for a power-stage temperature in
    // thousandths of a degree (25 degrees when the read failed).
    static std::uint8_t MotorTemperatureLimit(std::int32_t thousandths, bool read_ok);
    // One monitoring cycle of the current-loop feedback check: after more
    // than ten invalid cycles of an axis that needs commutation, bit 0 of
    // its commutation fault word; the counter then stays at 10.
    static void CheckIlFeedback(std::uint8_t& counter, bool valid, bool commutation_required,
                                std::uint32_t& commutation_faults);

    // The electronic-gearing start of one axis across monitoring cycles: a
    // start is requested on the cycle the axis becomes enabled with the
    // gearing command source, or the source becomes gearing while enabled;
    // the request waits until the axis is ready for gearing.
    struct SGearingStart
    {
        bool was_enabled = false;
        bool was_gearing_source = false;
        bool request = false;
    };
    enum class EGearingAction
    {
        None,
        Stop,
        Start
    };
    static EGearingAction StepGearingStart(SGearingStart& state, bool enabled, bool gearing_source, bool ready);
    bool IsAnyAxisLatched() const { return m_any_axis_latch; }
    bool IsGearingFeedbackLatched() const { return m_gearing_feedback_latch; }
    std::uint8_t GetLinkedFactoryModels() const { return m_linked_factory_models; }

    CVtnNode& GetLineUpNode() { return m_line_up_node; }
    std::uint8_t GetIlFeedbackCheckCounter() const { return m_il_feedback_check_counter; }
    CAxisManager& GetAxisManager() { return m_axis_manager; }
    CIoConnection& GetIoConnection() { return m_io_connection; }
    CSupervision& GetSupervision() { return *m_supervision; }
    CTessaformDrive& GetTessaformDrive() { return m_tessaform; }
    CFeedbackManager& GetFeedbackManager() { return m_feedback_manager; }
    CBrakes& GetBrakes() { return m_brakes; }
    // Capture channel 1..count (nullptr for any other number).
    CCaptureChannel* GetCaptureChannel(std::uint8_t number) { return m_capture.GetChannel(number); }
    CCapture& GetCapture() { return m_capture; }
    CCompare& GetCompare() { return m_compare; }
    EEO::CEEO& GetEeo() { return m_eeo; }
    const std::vector<std::unique_ptr<CConnector>>& GetConnectors() const { return m_connectors; }
    const std::vector<std::unique_ptr<CSmartFeedbackAdapter>>& GetAdapters() const { return m_adapters; }
    const std::vector<std::unique_ptr<CSfaImageWriter>>& GetAdapterImageWriters() const
    {
        return m_adapter_image_writers;
    }
    // The two tables; null until InitializeBeforeThreadsStart built them.
    ActionTable::CActionTable* GetActionTable() { return m_action_table.get(); }
    ActionTable::CSequencer* GetSequencer() { return m_sequencer.get(); }

private:
    // The measurement step's motor temperatures: each axis's sensor read
    // through its temperature source. Cyclic (not driven here).
    void UpdateMotorTemperatures();
    static constexpr std::uint16_t ID_FAULTS = 303;
    static constexpr std::uint16_t ID_WARNINGS = 326;
    static constexpr std::uint16_t ID_COMPARE_COUNT = 65;
    static constexpr const char* NO_FAULTS = "No faults active";
    static constexpr const char* NO_WARNINGS = "No warnings active";
    static constexpr const char* DRIVE_CORE_PATH = "core/src/CDriveCore";
    static constexpr const char* TEXT_ACTION_MODEL_TOO_SMALL =
        "Action table model has too few blocks [%d], the action table is not linked";
    static constexpr const char* TEXT_SEQUENCER_MODEL_TOO_SMALL =
        "Sequencer model has too few blocks [%d], the sequencer is not linked";

    static constexpr std::uint16_t ID_NODE_INFO = 1094;
    // The requester that writes "AXIS#.EN" after a safe brake test.
    static constexpr std::uint16_t REQUESTER_SERVICE = 1;

    void RegisterFaultAndWarningCommands();
    // One smart feedback adapter per external module master that the
    // feedback description calls for, with its image writer; the masters go
    // to the hardware interface. Runs on main before the feedbacks are built.
    void InitializeSmartFeedbackAdapter();
    // The position feedbacks of the board's description, each bound to the
    // adapter of its number.
    void BuildPositionFeedbacks();
    void BindAdapters();
    // The axes with their job queue, download guard, gantry pair and input
    // selections.
    void CreateAxes();
    // Every axis in the feedback manager, the NV notifications, the fieldbus
    // and the supervision.
    void RegisterAxes();
    // The feedbacks in the feedback manager, the default connections, the
    // fieldbus's fault notifications and the adapters' connectors.
    void RegisterFeedbacks();
    void CreateSafetySystem();
    // The simulated readings of the temperature sensors (simulation mode).
    void SimulateTemperatureReadings(CTemperatureSensorManager& sensors);
    // The capture channels on the capture module, handed to the motion tasks
    // (channels 1 and 2), the homings (axis + 2), the feedback manager and
    // the fieldbus; with channels, the source list, the trigger codes and
    // source 1 on every channel.
    void InitializeCapture();
    // The encoder-output channels, their reconfiguration on feedback
    // changes, the position sources they may follow and the axes' fault test.
    void InitializeEEO();
    // Builds the model loader and loads the block models from flash; false
    // when the action-table model is missing or fails.
    bool LoadModel(std::uint8_t factory_models);
    // Runs on main before the threads start: routes the axes' model signals,
    // links the loaded models (slot 0, the factory slots, the user slots,
    // slot 9) and registers their block output keywords. False when slot 0
    // cannot be linked.
    bool LinkModelAddresses();
    // The action table and the sequencer with their resources, linked to
    // the loaded models of slots 0 and 9. Runs on main before the threads.
    void BuildTables();

    using NvObserver = NvParameters::CManager::CObserver;

    void ReleaseSafetyImageWriter();
    // One fault cycle's source-1, feedback, block-model and fieldbus words
    // of one axis (UpdateFaultsAndStatus, step 3).
    struct SDriveFaultWords;
    void CollectAxisFaults(CAxis& axis, const SDriveFaultWords& words);

    // The members in their construction order; they go in reverse, after
    // the destructor has taken the supervision down first.

    // The drive's node in a line-up (wired while the system objects are built).
    CVtnNode m_line_up_node;
    // The emulated encoder outputs; their channels follow the positions of
    // the feedbacks and axes.
    EEO::CEEO m_eeo;
    // The drive's capture channels; the axes' motion task tables hold them,
    // so they outlive the axes.
    CCapture m_capture;
    // The board's feedback connectors whose pins are shared with DIOs.
    std::vector<std::unique_ptr<CConnector>> m_connectors;
    // The axes' input selections; they point at the digital I/O channels.
    CIoConnection m_io_connection;
    // The tables and their resources; they go after the axes, whose
    // notifiers call the action table.
    std::unique_ptr<ActionTable::CActionTableResources> m_action_table_resources;
    std::unique_ptr<ActionTable::CActionTable> m_action_table;
    std::unique_ptr<ActionTable::CSequencerResources> m_sequencer_resources;
    std::unique_ptr<ActionTable::CSequencer> m_sequencer;
    bool m_tables_built = false;
    CBrakes m_brakes;
    CAxisManager m_axis_manager;
    // A copy of every axis's enable-state link, in axis order: each shares
    // the axis's power-stage enable record.
    std::vector<CEnableStateLink> m_enable_states;
    CCompare m_compare{&m_axis_manager};
    std::unique_ptr<TfLoader> m_tf_loader;
    CTessaformDrive m_tessaform;
    // The factory loop models the model linking linked.
    std::uint8_t m_linked_factory_models = 0;
    CFeedbackManager m_feedback_manager;
    // The safety card's reset hooks as the feedback channels hold them; they
    // outlive the channels.
    std::vector<std::unique_ptr<FeedbackResetNotifier::SRegistration>> m_safety_feedback_registrations;
    // One channel per entry of the board's feedback description, FB1 upward.
    std::vector<std::unique_ptr<CPositionFeedback>> m_feedback_channels;
    // The smart feedback adapters (their connectors point at the feedbacks,
    // so they go before them).
    std::vector<std::unique_ptr<CSmartFeedbackAdapter>> m_adapters;
    // The power-stage supervision (built with the system objects; the axes
    // keep pointers to it). The destructor deletes it before anything else.
    std::unique_ptr<CSupervision> m_supervision;
    // The adapters' image writers; the image loader lets them go before they
    // are deleted.
    std::vector<std::unique_ptr<CSfaImageWriter>> m_adapter_image_writers;
    // What every adapter gets before the threads start: the image it would
    // download (none in this program), its version text and warning flag.
    struct SAdapterSettings
    {
        std::uint8_t warning = 0;
        std::array<char, CSfaEdsParams::VERSION_SIZE> version{};
        const std::uint8_t* image = nullptr;
        std::uint32_t length = 0;
    } m_adapter_settings;

    // The drive-level values of the cyclic updates.
    // The drive-wide count of cycles with an invalid current-loop feedback.
    std::uint8_t m_il_feedback_check_counter = 0;
    // Set by the monitoring when any axis reports its latch condition.
    bool m_any_axis_latch = false;
    // Set when an axis's gear feedback reported faults while it geared.
    bool m_gearing_feedback_latch = false;
    // Per axis (index id - 1), the gearing start of the monitoring.
    std::vector<SGearingStart> m_gearing_start;
    // The drive's bus-voltage value in volts: the bound of VBUS.OVFTHRESH
    // and the bus voltage of the permanent-magnet strategies' back-EMF speed
    // cap, both of which read it here.
    const std::uint16_t m_bus_voltage = 1000;
    // The axes as the supervision walks them.
    std::unique_ptr<CSupervisedAxes> m_supervised_axes;
    // The axes' and the block-model drive's observers in the NV manager,
    // removed before the axes go.
    std::vector<NvObserver*> m_nv_observers;
    // The safety card's image writer as the image loader holds it (the card
    // owns it); taken out of the loader before the card goes.
    CImageWriter* m_safety_image_writer = nullptr;
    CImageReader* m_safety_image_reader = nullptr;
};
