// The base of the safety cards that talk to a safety module over the serial
// link. It owns the module's mirror data (cyclic data image, keyword names,
// function graphs, parameter cache) and the link with its three data
// handlers, image writer and reader and safety thread, and implements what
// every serial-link card does the same way: module reboot, parameter write
// and read and the composition of the module's parameter numbers.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "CExpected.h"
#include "Safety/CCyclicData.h"
#include "Safety/CCyclicDataHandler.h"
#include "Safety/CDataLinkLayer.h"
#include "Safety/CFirmwareUpdateDataHandler.h"
#include "Safety/CFunctionGraph.h"
#include "Safety/CParameterData.h"
#include "Safety/CParameterCache.h"
#include "Safety/CSafetyImageReader.h"
#include "Safety/CSafetyImageWriter.h"
#include "Safety/CSafetyParametersDataHandler.h"
#include "Safety/CSafetySystem.h"
#include "Safety/CSafetyThread.h"
#include "Safety/CSafetyUartLinesReader.h"
#include "Safety/CSimulatedModuleParameters.h"
#include "Safety/CVerifyFirmwareInformation.h"

class CFpgaCyclicDouble;
class CFpgaSafetyUart;

namespace Safety {

class CSafetyDevice : public CSafetySystem
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CSafetyDevice";
    static constexpr std::uint16_t STATUS_NOT_READABLE = 1;
    static constexpr std::uint16_t STATUS_BAD_ARGUMENT = 3;
    static constexpr std::uint16_t STATUS_LINK_STATE = 52;

    // Value numbers the getters read.
    static constexpr std::uint16_t VALUE_PARAMETER_CRC = 5;
    static constexpr std::uint16_t VALUE_ENCODER_SOURCE = 0x51;
    static constexpr std::uint16_t VALUE_ABSOLUTE_POSITION_ENABLED = 0xD6;
    static constexpr std::uint16_t VALUE_SAFE_POSITION = 0x4005;
    static constexpr std::uint16_t VALUE_SAFE_ABSOLUTE_POSITION = 0x4006;
    static constexpr std::uint16_t VALUE_SAFE_ACCELERATION = 0x4007;
    static constexpr std::uint16_t VALUE_SAFE_VELOCITY = 0x4008;

    // The types of WriteParameter and ReadParameter, and of the module values,
    // are the parameter entry's (CParameterEntry::EType).

    // Module values every serial-link card reads (their sizes are the
    // simulated module parameter set's).
    static constexpr std::uint16_t VALUE_FIRMWARE_VERSION = 1;
    static constexpr std::uint16_t VALUE_ASSEMBLY_NUMBER = 2;
    static constexpr std::uint16_t VALUE_SERIAL_NUMBER = 3;
    static constexpr std::uint16_t VALUE_SAFE_ID_SWITCH = 6;
    static constexpr std::uint16_t VALUE_HARDWARE_REVISION = 19;
    static constexpr std::uint16_t VALUE_ERROR_INSTANCE = 20;

    // Statuses.
    static constexpr std::uint16_t STATUS_WRONG_TYPE = 9;
    static constexpr std::uint16_t STATUS_AXIS_ACTIVE = 11;
    static constexpr std::uint16_t STATUS_TIMEOUT = 125;
    static constexpr std::uint16_t STATUS_WRONG_LENGTH = 257;

    // Messages to the safety thread.
    static constexpr std::uint32_t MESSAGE_BRAKE = 1;
    static constexpr std::uint32_t MESSAGE_REFRESH_CACHE = 4;
    static constexpr std::uint32_t MESSAGE_BRAKE_PARAMETERS = 5;
    static constexpr std::uint32_t MESSAGE_READ_LOG = CSafetyThread::JOB_READ_LOG;
    static constexpr std::uint32_t MESSAGE_DSL_FEEDBACK_1 = 7;
    static constexpr std::uint32_t MESSAGE_DSL_FEEDBACK_2 = 8;
    static constexpr std::uint32_t MESSAGE_9 = 9;
    static constexpr std::uint32_t MESSAGE_FIRMWARE_UPGRADE = 10;
    static constexpr std::uint32_t MESSAGE_12 = 12;

    // Keywords every serial-link card registers: the unnamed restart action,
    // AXIS#.SAFE.FUNCTIONSTATUS, SAFE.STATE and AXIS#.SAFE.FSOE.STATE.
    static constexpr std::uint16_t ID_RESTART_MODULE = 1234;
    static constexpr std::uint16_t ID_FUNCTION_STATUS = 1313;
    static constexpr std::uint16_t ID_SAFE_STATE = 1350;
    static constexpr std::uint16_t ID_FSOE_STATE = 1331;

    // Cyclic data layout: the FSoE state bytes (the axis blocks are the
    // cyclic data's).
    static constexpr std::size_t FSOE_STATE[2] = {23, 24};

    ~CSafetyDevice() override;

    // 16-bit module parameter number of a value of an instance (0 general,
    // 1 and 2 the axes) and sub-instance.
    static std::uint16_t ComposeParameterNumber(std::uint16_t value_number, std::uint8_t instance,
                                                std::uint8_t sub_instance);

    std::uint16_t RebootModule() override;
    void StopLink() override;
    CSafetyImageWriter* GetImageWriter() override { return m_image_writer.get(); }
    CSafetyImageReader* GetImageReader() override { return m_image_reader.get(); }

    // The SafeID: the fifth byte of value 5, or 0 with the read's status.
    virtual std::uint16_t ReadSafeId(std::uint8_t& safe_id);
    // Compares the module's rotary switch with the SafeID outside module
    // states 1, 2 and 9; a failed read changes nothing.
    virtual void CheckSafeIdSwitch();
    virtual void RegisterStateCommands(CCommandList& list) = 0;
    virtual void RegisterAxisCommands(CCommandList& list) = 0;
    virtual void OnModuleStateChanged(std::uint8_t state) = 0;
    // The module's hardware revision (value 19, 8 characters) read into the
    // card's buffer: the text, or none with the read's status. The buffer
    // holds the last read; "SAFE.SMMHWREVISION" and the information listing
    // read through here.
    virtual CExpected<const char*> GetHardwareRevision();
    // The revision of the module's parameter set (the layout of its
    // fieldbus data types); 0 for a device without parameter sets.
    virtual std::uint8_t GetParameterRevision() { return 0; }
    // Value 20 plus 1; 0 when the module reports none (100 or 0xFFFFFFFF)
    // or the read fails (with its status).
    virtual std::uint32_t GetErrorInstance(std::uint16_t& status);
    virtual bool HasErrorInstance();
    virtual std::uint16_t UpgradeFirmware(const char* image, std::uint32_t value) = 0;
    virtual std::uint16_t ChangePassword(const char* /*new_password*/, const char* /*confirmation*/) { return 1; }
    // The module's validation log, one line a record, up to the first
    // empty record; a failed read ends it with the read's status.
    virtual EStatus PrintValidationLog(CCharBuf& output);
    // Reboots the module and waits for its restart through the link.
    virtual std::uint16_t RestartModule();
    virtual void WriteDslEncoderIds(bool /*force*/) {}
    virtual void OnDslFeedbackIdentified(std::uint16_t /*feedback_id*/) {}
    virtual void CheckBrakeParameters() {}
    virtual void RefreshParameterCache() {}
    virtual void BrakeTestStep() {}
    virtual void UpdateBrakeCurrents() {}
    virtual void SampleTime() {}
    virtual void BrakeCommandStep() {}
    virtual std::uint16_t ReadValue(std::uint16_t number, void* buffer, std::uint8_t type, std::uint8_t length) = 0;
    // Runs on the thread of the keyword that writes.
    virtual std::uint16_t WriteParameter(std::uint16_t number, const void* value, std::uint8_t type,
                                         std::uint8_t length);
    // The buffer receives the value in host byte order.
    virtual std::uint16_t ReadParameter(std::uint16_t number, void* buffer, std::uint8_t type, std::uint8_t length);
    virtual std::uint16_t DownloadParameters(const char* /*file*/, std::uint32_t /*argument*/) { return 1; }
    virtual std::uint16_t UploadParameters(std::uint8_t* /*buffer*/, std::uint32_t /*size*/, std::uint32_t& length)
    {
        length = 0;
        return 1;
    }
    virtual CFpgaCyclicDouble* GetIoRegisters() = 0;
    virtual void BuildKeywordNameMap() = 0;
    virtual void CreateFunctionGraphs(CCommandList& list) = 0;
    virtual void UpdateFunctionState(CId axis) = 0;
    // The axis's function status word as the last UpdateFunctionState left
    // it; 0 for an axis other than 1 and 2.
    std::uint64_t GetFunctionStatus(CId axis) const;
    virtual std::uint16_t ReadValueFromModule(std::uint16_t number, void* buffer, std::uint8_t type,
                                              std::uint8_t length) = 0;

    // Value getters of an instance (0 general, 1 and 2 the axes): the value,
    // or 0 with status 0 when the condition is not met and 0 with the read
    // status when a read fails.
    std::uint16_t HasEncoderSource(std::uint8_t instance, std::uint32_t& value);
    std::uint16_t HasAbsolutePosition(std::uint8_t instance, std::uint32_t& value);
    std::uint16_t GetSafePosition(std::uint8_t instance, std::uint32_t& value);
    std::uint16_t GetSafeAbsolutePosition(std::uint8_t instance, std::uint32_t& value);
    std::uint16_t GetSafeAcceleration(std::uint8_t instance, std::uint32_t& value);
    std::uint16_t GetSafeVelocity(std::uint8_t instance, std::uint32_t& value);
    // The module's parameter checksum: the first four bytes of value 5 as
    // they are in memory.
    std::uint16_t GetParameterCrc(std::uint32_t& value);

    // The name of a module value, or an empty text.
    std::string GetKeywordName(std::uint32_t number) const;
    // Used by SAFE.VERIFYFW: 0 stored, 3 bad user name or password, 52 the
    // information is in use.
    std::uint16_t SetVerifyFirmwareInformation(const char* user, const char* password, std::uint32_t checksum);

    // Posts to the safety thread; messages 1, 4, 6 and 12 only while the
    // link is in its cyclic state. False when nothing was posted.
    bool PostMessage(std::uint32_t message);
    CSafetyThread* GetSafetyThread() { return m_safety_thread.get(); }
    // The wait for the link's firmware-update mode (4000 ms).
    void SetFirmwareUpdateWait(std::uint32_t ms) { m_firmware_update_wait_ms = ms; }

    CDataLinkLayer* GetLink() { return m_link.get(); }
    bool LinkIsCyclic() const;
    const CCyclicData& GetCyclicData() const { return m_cyclic_data; }
    CParameterCache& GetParameterCache() { return m_parameter_cache; }
    CSafetyUartLinesReader& GetUartLinesReader() { return m_uart_lines_reader; }
    const CVerifyFirmwareInformation& GetVerifyFirmwareInformation() const { return m_verify_firmware_information; }

protected:
    CSafetyDevice(std::uint32_t card_type, std::uint8_t axis_count);

    // A module value from a simulated module's parameter set: 2 for a number
    // the set lacks, 9 for another type, 257 for another length; numbers in
    // host byte order, texts and arrays as stored.
    static std::uint16_t ReadFromParameterSet(CParameters& set, std::uint16_t number, void* buffer, std::uint8_t type,
                                              std::uint8_t length);
    // The card's block of DRV.INFO: type, the identity lines whose reads
    // succeed, and the version.
    void PrintModuleInfo(CCharBuf& output, const char* type_name, const char* version);
    // Creates the link on the UART with its three handlers (the cyclic one
    // reads the STO pulse counters from `list`), the image writer and reader,
    // and the observer that returns the module's image to "state unknown" on
    // every link failure.
    // `cyclic_wait_ms` and `parameter_wait_ms` are the cyclic and parameter
    // channels' waits for an answer (tests that play the module lengthen them).
    void CreateLink(CFpgaSafetyUart* uart, CDriveParameters& drive_parameters, CCommandList* list,
                    std::uint32_t cyclic_wait_ms = CCyclicDataHandler::TIMING.wait_timeout_ms,
                    std::uint32_t parameter_wait_ms = CSafetyParametersDataHandler::TIMING.wait_timeout_ms);
    // What every serial-link card reports: module lost (0x1), card mismatch
    // (0x2), module failed (0x10).
    SafetyFaultWord GetModuleFaults() const;
    // The card's source path and its log lines of a failed firmware upgrade.
    struct FirmwareUpgradeTexts
    {
        const char* path;
        const char* failed;
        const char* ready_blocked;
    };
    // The firmware upgrade once the axes are known to be disabled: enters the
    // link's update mode (125 when it is not reached in time), transfers the
    // image and finishes, or leaves the link to abort; runs on the thread that
    // stores the image.
    std::uint16_t RunFirmwareUpgrade(const char* image, std::uint32_t value, const FirmwareUpgradeTexts& texts,
                                     bool invalidate_cache);
    // After the module state: logs each axis's leave of the FSoE process-data
    // state and, while log reading is on, posts the log request once a period.
    void FollowFsoeStatesAndLogReader();

private:
    // A nonzero byte value of the instance.
    std::uint16_t IsByteSet(std::uint16_t value_number, std::uint8_t instance, std::uint32_t& value);
    // A signed 32-bit value of the instance, read when `condition` holds.
    std::uint16_t ReadS32When(std::uint16_t condition_status, std::uint32_t condition, std::uint16_t value_number,
                              std::uint8_t instance, std::uint32_t& value);
    // A signed 32-bit value of the instance, read when it has an encoder source.
    std::uint16_t ReadWithEncoderSource(std::uint16_t value_number, std::uint8_t instance, std::uint32_t& value);

protected:

    // The members below are destroyed in the reverse order of their
    // declaration: the information, graphs and names first, then the
    // handlers, images, link, cache and last the safety thread.
    std::unique_ptr<CSafetyThread> m_safety_thread;
    SafetyDriveValues m_drive_values;
    std::uint8_t m_axis_count;
    std::uint8_t m_safe_id = 0;
    std::uint32_t m_safe_id_status = 0;
    CParameterCache m_parameter_cache;
    bool m_io_failure = false;
    bool m_module_failed = false;
    bool m_safe_id_switch_differs = false;
    bool m_not_operational = false;
    bool m_certified_pair_check = true;
    std::uint8_t m_last_module_state = 255;
    std::array<char, CSimulatedModuleParameters::REVISION_SIZE + 1> m_hardware_revision{};
    CCyclicData m_cyclic_data;
    CVerifyFirmwareInformation m_verify_firmware_information;
    CSafetyUartLinesReader m_uart_lines_reader;
    std::unique_ptr<CDataLinkLayer> m_link;
    std::unique_ptr<CCyclicDataHandler> m_cyclic_handler;
    std::unique_ptr<CSafetyImageWriter> m_image_writer;
    std::unique_ptr<CSafetyImageReader> m_image_reader;
    std::unique_ptr<CSafetyParametersDataHandler> m_parameter_handler;
    std::unique_ptr<CFirmwareUpdateDataHandler> m_firmware_handler;
    std::map<std::uint32_t, std::string> m_keyword_names;
    std::array<std::unique_ptr<CFunctionGraph>, 2> m_function_graphs;
    struct FunctionState
    {
        std::uint32_t previous_fsoe_state = 0;
        // The module's status bits of the axis in the low 32 bits, the card's
        // status flags in the high 32 bits.
        std::uint64_t function_status = 0;
    };
    std::array<FunctionState, 2> m_function_state{};
    std::uint32_t m_firmware_update_wait_ms = 4000;
    std::unique_ptr<CDataLinkLayer::FailureNotifier::CObserver> m_failure_observer;
};

}  // namespace Safety
