// The HIPERFACE encoder: sine/cosine tracks with a parameter channel over
// RS-485. Requests go to the encoder through the FPGA's serial transaction
// command; at initialisation the device reads the type label, serial number
// and program version, for type 0xFF the extended type label, and the motor
// data image from the encoder's data fields 6 to 11.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Feedback/CFeedbackParameterObserver.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "Feedback/CMemoryFeedback.h"

class CHiperfaceAnalogFeedback : public CMemoryFeedback
{
public:
    static constexpr std::uint16_t IMAGE_LENGTH = 640;
    static constexpr std::size_t LABEL_SIZE = 64;
    static constexpr std::uint8_t EXTENDED_TYPE = 0xFF;

    // State of the extended type label.
    static constexpr std::uint8_t LABEL_INVALID = 0;
    static constexpr std::uint8_t LABEL_UNVERIFIED = 1;
    static constexpr std::uint8_t LABEL_VALID = 2;

    // resolution_format: 1 sends resolutions as they are, 0 shifted left by
    // 8 bits (the channel's circuit decides).
    CHiperfaceAnalogFeedback(CFpgaFeedback& fpga, CFeedbackUserParameters& parameters,
                             std::uint8_t resolution_format = 1, std::int16_t type = FEEDBACK_HIPERFACE);

    bool Initialize() override;
    std::uint64_t GetResolution() const override;
    std::uint64_t GetPositionResolution() const override;
    void PrintDiagnostics(CCharBuf& out) override;
    void PrintIdentity(CCharBuf& out) override;
    void Reconfigure() override;
    EStatus SetResolution() override;
    EStatus ReadMotorMemory() override;
    void ConfigureMotorDataLayout() override;

    std::uint8_t GetTypeCode() const { return m_type_code; }
    std::uint8_t GetLabelState() const { return m_label_state; }
    std::uint64_t GetPeriods() const { return m_periods; }
    const char* GetSerialNumber() const { return m_serial.data(); }
    const char* GetFirmwareVersion() const { return m_firmware_version.data(); }
    const char* GetFirmwareDate() const { return m_firmware_date.data(); }

private:
    struct Request
    {
        std::vector<std::uint8_t> bytes;
        std::uint16_t reply_length;
        std::uint32_t timeout;
    };

    // Places the request in the data window and sends it; the reply goes to `reply`.
    EStatus Transact(const Request& request, std::uint8_t* reply);
    EStatus ReadTypeLabel();
    EStatus ReadSerialNumber();
    EStatus ReadExtendedLabel();
    // 64 bytes of data field `field` into `destination`.
    EStatus ReadDataField(std::uint8_t field, std::uint8_t* destination);
    // Bits, periods and mechanical type from the type code (and label).
    EStatus SetEncoderParameters();
    // Command 7 with multi-turn << 8 | single-turn; a refusal is logged and
    // returned.
    EStatus SendPositionBits();
    bool IsLinear() const;
    // Runs on the thread that changes the user parameters (service_thread).
    void OnUserParametersChanged(std::uint64_t bits);

    CFeedbackUserParameters& m_parameters;
    CFeedbackParameterObserver m_observer;

    std::array<std::uint8_t, LABEL_SIZE> m_label{};
    std::uint32_t m_label_resolution = 0;
    std::uint32_t m_label_range = 0;
    std::uint16_t m_label_selector = 0;
    std::uint8_t m_label_state = LABEL_INVALID;

    std::uint8_t m_type_code = 0;
    std::uint8_t m_memory_size = 0;
    std::uint8_t m_options = 0;
    std::uint8_t m_interface_settings = 0;
    std::uint8_t m_free_memory = 0;
    std::uint8_t m_data_fields = 0;
    std::uint64_t m_periods = 0;

    std::array<char, 10> m_serial{};
    std::array<char, 21> m_firmware_version{};
    std::array<char, 9> m_firmware_date{};
};
