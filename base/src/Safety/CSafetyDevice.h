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

#include "Safety/CCyclicDataHandler.h"
#include "Safety/CDataLinkLayer.h"
#include "Safety/CFirmwareUpdateDataHandler.h"
#include "Safety/CFunctionGraph.h"
#include "Safety/CParameterCache.h"
#include "Safety/CSafetyImageReader.h"
#include "Safety/CSafetyImageWriter.h"
#include "Safety/CSafetyParametersDataHandler.h"
#include "Safety/CSafetySystem.h"
#include "Safety/CSafetyThread.h"

class CFpgaCyclicDouble;

namespace Safety {

// Credentials and checksum for the module's firmware verification.
struct CVerifyFirmwareInformation
{
    static constexpr std::size_t USER_SIZE = 8;
    static constexpr std::size_t PASSWORD_SIZE = 25;
    std::array<char, USER_SIZE> user{};
    std::array<char, PASSWORD_SIZE> password{};
    std::uint32_t checksum = 0;
    bool pending = false;
    // Set while a running verification uses the information.
    bool in_use = false;
};

class CSafetyDevice : public CSafetySystem
{
public:
    static constexpr const char* SOURCE_PATH = "base/src/Safety/CSafetyDevice";
    static constexpr std::uint16_t STATUS_NOT_READABLE = 1;
    static constexpr std::uint16_t STATUS_BAD_ARGUMENT = 3;
    static constexpr std::uint16_t STATUS_LINK_STATE = 52;
    static constexpr std::size_t PASSWORD_MIN = 8;

    // Value numbers the getters read.
    static constexpr std::uint16_t VALUE_PARAMETER_CRC = 5;
    static constexpr std::uint16_t VALUE_ENCODER_SOURCE = 0x51;
    static constexpr std::uint16_t VALUE_ABSOLUTE_POSITION_ENABLED = 0xD6;
    static constexpr std::uint16_t VALUE_SAFE_POSITION = 0x4005;
    static constexpr std::uint16_t VALUE_SAFE_ABSOLUTE_POSITION = 0x4006;
    static constexpr std::uint16_t VALUE_SAFE_ACCELERATION = 0x4007;
    static constexpr std::uint16_t VALUE_SAFE_VELOCITY = 0x4008;

    // Parameter types of WriteParameter and ReadParameter.
    static constexpr std::uint8_t TYPE_U8 = 1;
    static constexpr std::uint8_t TYPE_S8 = 2;
    static constexpr std::uint8_t TYPE_U16 = 3;
    static constexpr std::uint8_t TYPE_U32 = 4;
    static constexpr std::uint8_t TYPE_S32 = 5;
    static constexpr std::uint8_t TYPE_TEXT = 6;
    static constexpr std::uint8_t TYPE_ARRAY = 7;

    ~CSafetyDevice() override = default;

    // 16-bit module parameter number of a value of an instance (0 general,
    // 1 and 2 the axes) and sub-instance.
    static std::uint16_t ComposeParameterNumber(std::uint16_t value_number, std::uint8_t instance,
                                                std::uint8_t sub_instance);

    std::uint16_t RebootModule() override;
    void StopLink() override;
    CSafetyImageWriter* GetImageWriter() override { return m_image_writer.get(); }
    CSafetyImageReader* GetImageReader() override { return m_image_reader.get(); }

    virtual std::uint16_t ReadSafeId(std::uint8_t& safe_id) = 0;
    virtual void CheckSafeIdSwitch() = 0;
    virtual void RegisterStateCommands(CCommandList& list) = 0;
    virtual void RegisterAxisCommands(CCommandList& list) = 0;
    virtual void OnModuleStateChanged(std::uint8_t state) = 0;
    // The module's hardware revision text and the read status.
    virtual std::uint16_t GetHardwareRevision(std::string& text) = 0;
    virtual std::uint32_t GetErrorInstance(std::uint16_t& status) = 0;
    virtual bool HasErrorInstance() = 0;
    virtual std::uint16_t UpgradeFirmware(const char* image, std::uint32_t value) = 0;
    virtual std::uint16_t ChangePassword(const char* /*new_password*/, const char* /*confirmation*/) { return 1; }
    virtual EStatus PrintValidationLog(CCharBuf& output) = 0;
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

    CDataLinkLayer* GetLink() { return m_link.get(); }
    const CCyclicDataHandler::CyclicData& GetCyclicData() const { return m_cyclic_data; }
    const CVerifyFirmwareInformation& GetVerifyFirmwareInformation() const { return m_verify_firmware_information; }

protected:
    CSafetyDevice(std::uint32_t card_type, std::uint8_t axis_count);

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
    std::map<std::uint16_t, CParameterCache> m_parameter_cache;
    bool m_io_failure = false;
    bool m_module_failed = false;
    bool m_safe_id_switch_differs = false;
    bool m_not_operational = false;
    bool m_certified_pair_check = true;
    std::uint8_t m_last_module_state = 255;
    std::array<char, 8> m_hardware_revision{};
    CCyclicDataHandler::CyclicData m_cyclic_data{};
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
        std::uint32_t status_word = 0;
        std::uint32_t status_flags = 0;
    };
    std::array<FunctionState, 2> m_function_state{};
    CVerifyFirmwareInformation m_verify_firmware_information;
};

}  // namespace Safety
