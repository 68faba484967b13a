// The drive's driver of one smart feedback adapter, an external board reached
// through an external module master: it owns the register windows on the
// adapter, the adapter's feedback module, fault decoder, flash, descriptions,
// digital I/O and connector 41; it connects the link, checks and replaces the
// adapter's FPGA image, folds the adapter's fault sources into one fault word
// and registers the "SFA#" keywords. Every operation runs on the caller's
// thread (service_thread for keywords, main at start-up); the adapter has no
// lock of its own, the master's service channel serialises remote accesses.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "CDigitalIoManager.h"
#include "CFpgaControlModule.h"
#include "CFpgaFeedback.h"
#include "CFpgaHousekeeping.h"
#include "CFpgaModuleMasterFlash.h"
#include "CFpgaModuleMasterModule.h"
#include "CModuleMasterFlash.h"
#include "CNotifier.h"
#include "CSfaEdsParams.h"
#include "CSfaFpgaFaults.h"
#include "EStatus.h"
#include "IConnector.h"

class CCharBuf;
class CCommandList;
struct CCommandRequest;
class CExternalModuleMaster;
class CFpgaCyclicDouble;
class CFpgaFaults;
class CFpgaGeneralPurposeDouble;
class CSystemInfo;
class CX41Connector;

class CSmartFeedbackAdapter
{
public:
    // What the adapter tells its observers after a reconfiguration.
    enum SfaNotification : std::uint8_t
    {
        OtherImage = 0,         // reconfigured into an image other than the operational one
        OperationalImage = 1,   // reconfigured into its operational image and configured
        ImageDownloaded = 2     // a new operational image was downloaded, initialised again
    };
    using SfaNotifier = CNotifier<SfaNotification, 4>;
    using PreDownloadCheck = std::function<EStatus()>;
    // The raw command of a read request (the routine of the channels'
    // FB#.CMD) on a feedback device of type none over the given feedback
    // module: SFA#.CMD runs it over the adapter's module. The drive core
    // installs it, as it builds the feedback devices.
    using RawCommand = std::function<EStatus(CFpgaFeedback&, CCommandRequest&)>;

    // Selector values of the monitor registers.
    static constexpr std::uint32_t MONITOR_HALL_STATE = 3148;
    static constexpr std::uint32_t MONITOR_SIGNAL_AMPLITUDE = 3124;
    static constexpr std::uint32_t MONITOR_SINE_COSINE = 3128;
    static constexpr std::uint32_t MONITOR_REGISTER_FIRST = 64;

    // Register windows on the adapter (module base 0).
    static constexpr std::uint32_t FEEDBACK_WINDOW = 0xC00;
    static constexpr std::uint32_t FEEDBACK_DATA_WINDOW = 0x1000;
    static constexpr std::uint32_t MOTOR_TEMPERATURE_WINDOW = 0x2000;
    static constexpr std::uint32_t DIGITAL_IO_WINDOW = 0x1400;
    static constexpr std::uint32_t CAPTURE_WINDOW = 0x1C00;
    static constexpr std::uint32_t HOUSEKEEPING_WINDOW = 0x400;
    static constexpr std::uint32_t DESCRIPTION_WINDOW = 0;
    static constexpr std::uint32_t TOP_WINDOW = 0x3EC00;
    // The flash command interface in the control board's module window.
    static constexpr std::uint32_t FLASH_INTERFACE_OFFSET = 0x5C00;
    // The control board's SFA fault registers, one per adapter.
    static constexpr std::uint32_t SFA_FAULT_REGISTER_1 = 0x858;

    static constexpr std::uint16_t CONNECT_TIMEOUT_MS = 450;
    static constexpr std::uint16_t RECONFIGURE_CONNECT_TIMEOUT_MS = 5000;
    static constexpr std::uint8_t UPDATE_TIMEOUT_SECONDS = 30;
    static constexpr std::uint16_t ID_UPDATE = 1722;
    static constexpr std::uint8_t CONNECTOR_NUMBER = 41;

    // Fault bits of m_faults this class sets. Bits 0-16 come from the fault
    // decoder; bit 22 (CSfaFpgaFaults::FAULT_UNRECOGNIZED_FEEDBACK) is set by
    // the decoder and by this class; bits 25 and 26 are the descriptions'
    // read-failure flags (CSfaEdsParams).
    static constexpr std::uint32_t FAULT_COMMUNICATION = 0x80000;
    static constexpr std::uint32_t FAULT_OVER_CURRENT = 0x100000;
    static constexpr std::uint32_t FAULT_UNDER_VOLTAGE = 0x200000;
    static constexpr std::uint32_t FAULT_RESIDENT_FPGA = 0x800000;
    static constexpr std::uint32_t FAULT_OPERATIONAL_FPGA = 0x1000000;
    static constexpr std::uint32_t FAULT_VERSION = 0x8000000;
    static constexpr std::uint32_t WARNING_IMAGE = 0x20000;

    // The adapter's instance comes from the master's FPGA side (above 255
    // throws CIdAssertException). `connector`: the connector of the feedback
    // channel the adapter serves.
    CSmartFeedbackAdapter(CExternalModuleMaster& master, CFpgaGeneralPurposeDouble& fpga,
                          CFpgaCyclicDouble& cyclic, CFpgaFaults& faults, std::uint8_t connector);
    virtual ~CSmartFeedbackAdapter();
    CSmartFeedbackAdapter(const CSmartFeedbackAdapter&) = delete;
    CSmartFeedbackAdapter& operator=(const CSmartFeedbackAdapter&) = delete;

    // 1 before the drive has finished its start-up and while a parameter
    // load or save runs; brings the adapter up
    // (and downloads the available image when asked to).
    virtual EStatus Initialize();
    virtual EStatus ShutDown();
    EStatus ClearFaults();
    // Brings the adapter up again and clears its global, link and feedback
    // soft-fault registers; the first failure is the result.
    EStatus ClearSoftFaults();
    // One step of the drive core's fault cycle: folds the adapter's fault
    // sources into m_faults and the warning word.
    void UpdateFaults();
    // The master's and the connector's keywords, then the SFA# keywords.
    void RegisterCommands(CCommandList& list, CSystemInfo& info);
    // The versions of the image files present; 143 while the link is down.
    EStatus PrintFlashFileVersions(CCharBuf& output);
    // Writes the available image as the operational image and initialises
    // the adapter again; 2 when there is no image to write.
    EStatus DownloadFpgaAndInitializeDevice();
    // 1 while not initialised; 0xFFFFFFFF for a reading near full scale.
    // The sensor value is the 32-bit register 0 of the motor-temperature
    // window; the full-scale test is done in unsigned 32-bit arithmetic.
    EStatus GetMotorTempResistance(std::uint32_t& ohms);
    // The motor-temperature sensor value as the feedback channel takes it:
    // the adapter's analog value 0, read as 16 bits. 1 while not initialised.
    EStatus ReadMotorTempSensor(std::uint16_t& reading);
    static std::uint32_t ResistanceFromReading(std::uint32_t reading);
    EStatus SetCaptureArmed(bool armed);
    // The homing's disarm: a 16-bit write of 0x10 into the capture control
    // register; the armed mark is cleared.
    EStatus DisarmHomingCapture();
    bool IsCaptureArmed() const { return m_armed != 0; }
    // The capture state the homing follows (nothing advances it here).
    std::uint16_t GetCaptureState() const { return m_capture_state; }
    void SetCaptureState(std::uint16_t state) { m_capture_state = state; }
    // The body of SFA#.DIAG; 2 without a feedback description.
    EStatus PrintDiagnostics(CCharBuf& output);
    // The resolver settings of the factory description's first feedback
    // entry; 2 when the description has none.
    EStatus GetResolverGain(double& value) const;
    EStatus GetResolverPhase(double& value) const;

    // ---- what the feedback channel uses ----
    std::uint16_t GetId() const { return m_instance; }
    // 32-bit write into the adapter's feedback module window.
    EStatus WriteRegister32(std::uint32_t offset, std::uint32_t value);
    // Monitors the FPGA description offers.
    std::uint8_t GetMonitorCount() const { return m_eds.Fpga().GetMonitorCount(); }
    std::uint32_t GetFpgaVersion() const { return m_eds.Fpga().GetVersion(); }
    CFpgaFeedback& GetFeedbackModule() { return m_feedback; }
    SfaNotifier& GetNotifier() { return m_notifier; }
    bool IsInitialized() const { return m_initialized != 0; }
    bool IsDownloadOnInit() const { return m_download_on_init != 0; }
    bool IsLinkUp() const;
    std::uint32_t GetFaults() const { return m_faults; }
    std::uint32_t GetWarnings() const { return m_warnings; }
    // The adapter's 32-byte record in the FPGA cyclic read area, 16 words.
    static constexpr std::uint16_t CYCLIC_RECORD_WORDS = 16;
    using CyclicRecord = std::uint16_t[CYCLIC_RECORD_WORDS];
    // What a feedback channel served by the adapter reads instead of its own
    // FPGA interface: the adapter's feedback module, its cyclic record and
    // its folded fault and warning words (the adapter's fault cycle keeps
    // them).
    struct SFeedbackResources
    {
        CFpgaFeedback& module;
        const CyclicRecord& record;
        const std::uint32_t& faults;
        const std::uint32_t& warnings;
    };
    SFeedbackResources GetFeedbackResources() { return {m_feedback, *m_cyclic_record, m_faults, m_warnings}; }
    // Lets the adapter go when no channel uses it any more: shut down.
    void Release() { (void)ShutDown(); }

    // ---- what the drive core hands over ----
    // The adapter owns its connector (a new one replaces the old). The drive
    // core builds it; the adapter sets it up and registers its keywords
    // through IConnector.
    template <typename Connector>
    void SetConnector(std::unique_ptr<Connector> connector)
    {
        m_x41_connector = connector.get();
        m_connector = std::move(connector);
    }
    CX41Connector* GetConnector() { return m_x41_connector; }
    CDigitalIoManager& GetDigitalIoManager() { return *m_dio_manager; }
    // The connector descriptor: encoder-output channel 3 (adapter 1), 4
    // (adapter 2) or 1, the connector given at construction (0 beyond the
    // second adapter) and DIOs 1, 2 and 3.
    const SEeoConfig& GetEeoItem() const { return m_connector_descriptor; }
    void SetPreDownloadCheck(PreDownloadCheck check) { m_pre_download_check = std::move(check); }
    void SetRawCommand(RawCommand command) { m_raw_command = std::move(command); }
    // The raw command over the adapter's feedback module; 1 while none is
    // handed over.
    EStatus RunRawCommand(CCommandRequest& request);
    // The image the drive would write into the adapter (none in this program).
    void SetAvailableImage(bool warning, const char* version, const std::uint8_t* data, std::uint32_t length);
    const char* GetAvailableVersion() const { return m_available_version.data(); }

    CSfaEdsParams& GetEdsParams() { return m_eds; }
    CModuleMasterFlash& GetFlash() { return m_flash; }
    CExternalModuleMaster& GetModuleMaster() { return m_master; }

private:
    EStatus InitializeDevice();
    EStatus InitializeEmmCommunication(std::uint16_t timeout_ms);
    // Runs on the thread that reconfigures the adapter's FPGA.
    void OnReconfigured(CModuleMasterFlash::ReconfigureType type);
    EStatus ConfigureDevice();
    std::uint32_t SfaFaultRegister() const;
    std::uint32_t& ControlBoardFaultWord() const;

    CExternalModuleMaster& m_master;
    std::uint16_t m_instance;
    CFpgaGeneralPurposeDouble& m_fpga;
    CFpgaCyclicDouble& m_cyclic;
    CFpgaFaults& m_fpga_faults;
    std::uint8_t m_initialized = 0;
    std::uint8_t m_downloading = 0;
    std::uint8_t m_update_timeout = UPDATE_TIMEOUT_SECONDS;
    std::uint8_t m_download_on_init = 0;
    CFpgaEmmModule m_feedback_window;
    CFpgaEmmModule m_feedback_data_window;
    CFpgaEmmModule m_motor_temperature_window;
    CFpgaEmmModule m_digital_io_window;
    CFpgaEmmModule m_capture_window;
    CFpgaEmmModule m_housekeeping_window;
    CFpgaEmmModule m_description_window;
    CFpgaEmmModule m_top_window;
    CFpgaFeedback m_feedback;
    CSfaFpgaFaults m_fault_decoder;
    std::uint32_t m_faults = 0;
    std::uint32_t m_warnings = 0;
    std::uint8_t m_emm_initialized = 1;
    std::uint32_t m_last_sfa_faults = 0;
    std::uint32_t m_last_control_board_faults = 0;
    std::uint8_t m_last_service_channel_fault = 0;
    std::uint8_t m_version_mismatch_reported = 0;
    std::unique_ptr<CDigitalIoManager> m_dio_manager;
    // The capture record (nothing advances count, times or position).
    std::uint16_t m_capture_count = 0;
    std::uint16_t m_capture_state = 0;
    std::uint16_t m_capture_time = 0;
    std::uint16_t m_current_time = 0;
    std::int32_t m_captured_position = 0;
    std::uint8_t m_armed = 0;
    std::uint16_t m_cyclic_base;
    // Instances 1 and 2 have their record in the cyclic read area, the
    // others share a zero record.
    const CyclicRecord* m_cyclic_record;
    std::unique_ptr<IConnector> m_connector;
    CX41Connector* m_x41_connector = nullptr;
    CFpgaHousekeeping m_housekeeping;
    CFpgaControlModule m_flash_window;
    CFpgaEmmFlash m_flash_interface;
    CModuleMasterFlash m_flash;
    const std::uint8_t* m_available_image = nullptr;
    std::uint32_t m_available_length = 0;
    std::array<char, CSfaEdsParams::VERSION_SIZE> m_available_version{};
    std::uint8_t m_available_warning = 0;
    CSfaEdsParams m_eds;
    SfaNotifier m_notifier;
    // The connector descriptor handed to connector 41 and the encoder
    // output: the output's channel, the connector and the DIOs 1, 2 and 3.
    SEeoConfig m_connector_descriptor;
    PreDownloadCheck m_pre_download_check = [] { return EStatus{0}; };
    RawCommand m_raw_command;
};
