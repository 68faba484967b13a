// What the simulated safety modules of the offline drive share: the three
// answer frames and their ready flags, the module's copy of the drive
// parameters it reads during start-up, the cyclic start-up sequence, the
// module's own request to the drive, the process image, the firmware
// download and safety-over-EtherCAT channels, and the SafeID confirmation
// timer. The data link layer hands every frame it would send to
// HandleRequestFrame and takes what GetAnswerFrame gives back as the
// module's frame. Protocol faults of the drive side are assertions.
//
// Every operation runs on the thread that runs the data link layer; the
// SafeID timer callback would only write the confirmation state. Nothing is
// locked.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CTimer.h"
#include "EStatus.h"
#include "ITimerHandler.h"
#include "Safety/CSafetyRxFrame.h"
#include "Safety/CSafetyTxFrame.h"
#include "Safety/CSimulatedDriveParameters.h"
#include "Safety/CSimulatedPtPlusParameters.h"
#include "Safety/CSimulatedSmmParameters.h"

class CSafetyDeviceSimulation
{
public:
    // Channel arguments: the main link and the card's second UART.
    static constexpr std::uint32_t LINK_MAIN = 0;
    static constexpr std::uint32_t LINK_FSOE = 0x40000;
    // HandleRequestFrame: the frame gets no answer. GetAnswerFrame: no answer ready.
    static constexpr EStatus STATUS_NO_ANSWER = CmdStatus::UnknownFault;
    static constexpr EStatus STATUS_NOTHING_READY = CmdStatus::DataNotFound;

    // The module state as the user sees it.
    static constexpr std::uint32_t USER_STATE_STARTUP = 1;
    static constexpr std::uint32_t USER_STATE_CONFIRM_SAFEID = 2;
    static constexpr std::uint32_t USER_STATE_DOWNLOAD = 5;
    static constexpr std::uint32_t USER_STATE_OPERATIONAL = 6;

    // Process image: the block's length byte, then the 33 bytes of the
    // module-to-drive process data (offsets of the block plus one).
    static constexpr std::size_t PROCESS_IMAGE_SIZE = 36;
    static constexpr std::size_t IMAGE_MODULE_STATE = 1;
    static constexpr std::size_t IMAGE_AXIS_BITS = 2;
    static constexpr std::size_t IMAGE_SAFE_OUTPUTS = 5;
    static constexpr std::size_t IMAGE_MONITOR_1 = 6;
    static constexpr std::size_t IMAGE_AXIS_RECORD[2] = {14, 19};
    static constexpr std::size_t AXIS_RECORD_SIZE = 5;

    static constexpr std::size_t FSOE_MASTER_FRAME_SIZE = 22;
    static constexpr std::size_t FSOE_RECORD_SIZE = 31;
    // The most records one answer payload of 255 bytes holds.
    static constexpr std::uint8_t MAX_FSOE_CONNECTIONS = 8;

    using ProcessImage = std::array<std::uint8_t, PROCESS_IMAGE_SIZE>;

    CSafetyDeviceSimulation();
    virtual ~CSafetyDeviceSimulation();
    CSafetyDeviceSimulation(const CSafetyDeviceSimulation&) = delete;
    CSafetyDeviceSimulation& operator=(const CSafetyDeviceSimulation&) = delete;

    // The module's frame for the link: 0 and the answer, or 2 when nothing
    // is ready. At most one answer per request frame.
    virtual EStatus GetAnswerFrame(Safety::CUartFrame& frame, std::uint32_t channel) = 0;
    // A frame from the drive: 0 handled, 1 handled without an answer.
    virtual EStatus HandleRequestFrame(const Safety::CUartFrame& frame, std::uint32_t channel) = 0;
    // Axis 1 or 2; the high byte selects the byte of the axis's state
    // record, the low byte gives the bits.
    virtual void SetAxisStateBits(std::uint8_t /*axis*/, std::uint16_t /*index_and_bits*/) {}
    virtual void ClearAxisStateBits(std::uint8_t /*axis*/, std::uint16_t /*index_and_bits*/) {}
    // The SafeID switch (module parameter 6).
    virtual std::uint8_t GetSafeIdSwitch() const = 0;
    virtual void SetSafeIdSwitch(std::uint8_t value) = 0;
    // Module parameter 20.
    virtual void SetErrorInstance(std::uint32_t value) = 0;
    virtual CSimulatedSmmParameters& GetSmmParameters() { return m_smm_parameters; }
    virtual CSimulatedPtPlusParameters& GetPtPlusParameters() { return m_ptplus_parameters; }
    virtual void SetMonitorWord1(std::uint32_t /*value*/) {}
    // Module parameter 10.
    virtual void SetTemperature1(std::uint16_t value) = 0;

    // The module's safety-over-EtherCAT answer: channel 0x34 and 31 bytes
    // per connection. Status 0.
    EStatus GetFsoeAnswer(Safety::CUartFrame& frame) const;

    // The characters of a fixed text field of a frame, zero bytes skipped.
    static std::string FieldText(const std::uint8_t* field, std::size_t size);

    void SetPhase(std::uint32_t phase) { m_phase = phase; }
    std::uint32_t GetPhase() const { return m_phase; }
    // The number of safety-over-EtherCAT connections answered (the axis
    // count); more than one answer frame holds is cut to 8.
    void SetFsoeConnections(std::uint8_t count);
    std::uint8_t GetFsoeConnections() const { return m_fsoe_connections; }
    const ProcessImage& GetProcessImage() const { return m_process_image; }
    std::uint32_t GetUserSafetyState() const { return m_user_safety_state; }
    const CSimulatedDriveParameters& GetDriveParameters() const { return m_drive_parameters; }
    // True when a request frame came and a firmware, parameter or cyclic
    // answer is ready for the link to take.
    bool HasAnswerForLink() const
    {
        return m_request_received && (m_firmware_answer_ready || m_parameter_answer_ready || m_cyclic_answer_ready);
    }

protected:
    // Runs the SafeID confirmation: on expiry it stops and moves the
    // confirmation to its third step. The timer of this system does not run.
    class CSafeIDValidation : public ITimerHandler
    {
    public:
        explicit CSafeIDValidation(CSafetyDeviceSimulation& owner) : m_owner(owner), m_timer(this) {}
        void Start();
        void Stop() { (void)m_timer.Stop(); }
        // Runs on the timer's thread.
        void OnTimer() override;

    private:
        CSafetyDeviceSimulation& m_owner;
        CTimer m_timer;
    };

    // The drive's process data of the last cyclic request.
    struct SDriveProcessData
    {
        std::uint32_t value_1 = 0;
        std::uint32_t value_2 = 0;
        std::uint8_t byte_1 = 0;
        std::uint8_t byte_2 = 0;
        std::uint32_t value_3 = 0;
        std::uint32_t value_4 = 0;
    };

    // The request block of a cyclic frame from the drive.
    virtual void HandleDriveRequest(const Safety::CSafetyRxFrame& request) = 0;
    // Appends the answer block to the drive's request to the cyclic answer.
    virtual void AppendAnswerBlock() = 0;
    // Sets the process image's module state; before an answer is chosen.
    virtual void UpdateModuleState() = 0;
    virtual EStatus HandleCyclicRequest(Safety::CSafetyRxFrame& request) = 0;
    // A frame on the parameter channel; its status is HandleRequestFrame's.
    virtual EStatus HandleParameterChannel(const Safety::CSafetyRxFrame& request) = 0;
    // Whether a ready parameter answer may go out now (after a cyclic one).
    virtual bool MayGiveParameterAnswer() const = 0;
    virtual void OnParameterAnswerGiven() {}

    // The main link's part of HandleRequestFrame and GetAnswerFrame.
    EStatus HandleMainLinkRequest(const Safety::CUartFrame& frame);
    EStatus GiveMainLinkAnswer(Safety::CUartFrame& frame);
    void HandleFirmwareRequest(const Safety::CSafetyRxFrame& request);
    void HandleFsoeRequest(const Safety::CUartFrame& frame);
    // Takes the drive's answer to the start-up read and moves to the next
    // drive parameter (7 is followed by 9); true when that one exists.
    bool StoreDriveParameterAnswer(const Safety::CSafetyRxFrame& request);
    void HandleModuleRequestAnswer(const Safety::CSafetyRxFrame& request);
    void AppendModuleRequestBlock();

    // The start-up phases and the operation of the cyclic channel, with the
    // version text the module writes into the drive's parameter 9 and the
    // assertion lines of a payload that does not parse and of phase 0.
    EStatus RunCyclicPhases(Safety::CSafetyRxFrame& request, const char* version_text, const char* path,
                            int bad_payload_line, int phase_0_line);
    // Ends a served request when the drive dropped its request block; true
    // when the frame carries a new request to serve.
    bool TakeDriveRequest(const Safety::CSafetyRxFrame& request);
    // A read request (code 1) of an id of the module's set.
    void BeginReadRequest(const Safety::CSafetyRxFrame& request, const Safety::CParameters& parameters);
    void AnswerWithError(std::uint8_t error_code);
    // The answers both modules give: nothing served (one zero byte), an
    // error, a read value. False for any other request code.
    bool AppendCommonAnswer(const Safety::CParameters& parameters);
    // Opens a module message on the parameter channel: 5, the code, the
    // module id byte; the drive must acknowledge it within 10 frames.
    void OpenModuleMessage(std::uint8_t code);
    // True on a falling edge of the drive's byte 2 since the last call.
    bool DriveByte2Fell();

    std::uint8_t m_fsoe_connections = 1;
    std::uint16_t m_drive_parameter_id = 1;
    std::uint8_t m_module_id_byte = 19;
    std::uint32_t m_user_safety_state = USER_STATE_STARTUP;
    bool m_cyclic_answer_ready = false;
    bool m_firmware_answer_ready = false;
    bool m_request_received = false;
    bool m_parameter_answer_ready = false;
    bool m_last_answer_cyclic = false;
    bool m_startup_written = false;
    std::uint32_t m_phase = 0;
    // Two bytes ahead of the image put its monitor word 1 (image bytes 6 to
    // 9) on a 4-byte boundary, so that the word passes the alignment rule of
    // the memory keywords as the 32-bit debug variable "monitor_1".
    [[maybe_unused]] alignas(4) std::uint8_t m_process_image_lead[2]{};
    ProcessImage m_process_image{};
    SDriveProcessData m_drive_process_data;
    std::uint8_t m_previous_drive_byte2 = 0;
    CSimulatedDriveParameters m_drive_parameters;
    CSafeIDValidation m_validation{*this};
    std::uint32_t m_validation_state = 0;
    std::uint32_t m_download_offset = 0;
    std::uint32_t m_download_capacity = 0;
    std::uint8_t* m_download_buffer = nullptr;
    // A download was finished; a new start command may follow.
    bool m_download_finished = false;
    std::string m_verify_user;
    std::string m_verify_password;
    std::uint32_t m_verify_checksum = 0;
    bool m_module_request_active = false;
    bool m_module_request_answered = false;
    std::uint8_t m_module_request_code = 0;
    std::array<std::uint16_t, 2> m_drive_values{};
    bool m_request_active = false;
    bool m_request_error = false;
    std::uint8_t m_request_error_code = 0;
    std::uint8_t m_request_code = 0;
    std::uint16_t m_request_parameter_id = 0;
    std::uint8_t m_command_byte = 0xAA;
    std::uint8_t m_axis_selector = 1;
    Safety::CSafetyTxFrame m_cyclic_answer;
    Safety::CSafetyTxFrame m_firmware_answer;
    Safety::CSafetyTxFrame m_parameter_answer;
    bool m_module_message_open = false;
    std::uint32_t m_module_message_budget = 0;
    CSimulatedPtPlusParameters m_ptplus_parameters;
    CSimulatedSmmParameters m_smm_parameters;
    std::uint32_t m_download_state = 0;
    std::array<std::uint8_t, 16> m_fsoe_master_data{};
    std::uint32_t m_fsoe_master_value = 0;
    std::uint16_t m_fsoe_master_word = 0;
    std::array<std::uint8_t, FSOE_RECORD_SIZE * MAX_FSOE_CONNECTIONS> m_fsoe_records{};

private:
    void Serve(const Safety::CSafetyRxFrame& request);
    void BuildEmptyAnswer();
    void CopyAnswer(const Safety::CSafetyTxFrame& answer, Safety::CUartFrame& frame) const;
};
