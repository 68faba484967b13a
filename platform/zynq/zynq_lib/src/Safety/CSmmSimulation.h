// The simulated safe motion monitor of the offline drive. It runs the
// module's start-up on the cyclic channel (reading the drive's identity,
// writing its version text, clearing the drive's start-up flag), then
// answers with process data and serves the drive's parameter requests from
// its default set; on the parameter channel it answers parameter download,
// validation, invalidation and SafeID clearing, password change and the
// read of its firmware image. It accepts any user name and password: it is
// a simulator, not a check.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Safety/CSafetyDeviceSimulation.h"

class CSmmSimulation : public CSafetyDeviceSimulation
{
public:
    static constexpr std::uint32_t FIRMWARE_IMAGE_SIZE = 524300;
    static constexpr std::uint32_t IMAGE_BLOCK_SIZE = 254;

    CSmmSimulation();
    ~CSmmSimulation() override;

    EStatus GetAnswerFrame(Safety::CUartFrame& frame, std::uint32_t channel) override;
    EStatus HandleRequestFrame(const Safety::CUartFrame& frame, std::uint32_t channel) override;
    void SetAxisStateBits(std::uint8_t axis, std::uint16_t index_and_bits) override;
    void ClearAxisStateBits(std::uint8_t axis, std::uint16_t index_and_bits) override;
    std::uint8_t GetSafeIdSwitch() const override { return m_smm_parameters.m_safe_id_switch; }
    void SetSafeIdSwitch(std::uint8_t value) override { m_smm_parameters.m_safe_id_switch = value; }
    void SetErrorInstance(std::uint32_t value) override { m_smm_parameters.m_error_instance = value; }
    void SetMonitorWord1(std::uint32_t value) override;
    void SetTemperature1(std::uint16_t value) override { m_smm_parameters.m_temperature_1 = value; }

    // The text written into the drive's parameter 9 during start-up.
    void SetVersionText(const std::string& text) { m_version_text = text; }

    // Registers the simulation's debug variables. The constructor does it,
    // and so does the hardware interface once the drive core has switched
    // registration on: the simulation is built before that.
    void RegisterDebugVariables();

protected:
    void HandleDriveRequest(const Safety::CSafetyRxFrame& request) override;
    void AppendAnswerBlock() override;
    void UpdateModuleState() override;
    EStatus HandleCyclicRequest(Safety::CSafetyRxFrame& request) override;
    EStatus HandleParameterChannel(const Safety::CSafetyRxFrame& request) override;
    bool MayGiveParameterAnswer() const override { return m_module_message_open || m_parameter_reply_pending; }
    void OnParameterAnswerGiven() override { m_parameter_reply_pending = false; }

    // The parameter channel's commands.
    void HandleParameterRequest(const Safety::CSafetyRxFrame& request);

private:
    struct SDate
    {
        std::uint16_t year = 0;
        std::uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
    };

    void Reply(std::uint8_t code, const std::uint8_t* data = nullptr, std::size_t length = 0);
    static void LogDate(const char* prefix, const SDate& date);
    void TakeValidateRecord(const std::uint8_t* record);
    void TakeInvalidateRecord(const std::uint8_t* record);
    void TakeNewPassword(const std::uint8_t* record);
    void SendImageBlock();

    std::unique_ptr<std::uint8_t[]> m_firmware_image;
    bool m_download_open = false;
    bool m_parameter_reply_pending = false;
    bool m_image_read_active = false;
    std::uint32_t m_image_read_offset = 0;
    std::string m_invalidate_user;
    std::string m_invalidate_password;
    SDate m_invalidate_date;
    std::string m_validate_user;
    std::string m_validate_password;
    SDate m_validate_date;
    std::uint8_t m_validate_safe_id = 0;
    std::string m_new_password;
    std::string m_confirm_password;
    std::string m_version_text = "B_01-20-000";
};
