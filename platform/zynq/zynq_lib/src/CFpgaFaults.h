// Turns the fault and warning registers of the control-board FPGA and of the
// power board into fault words of the two axes: each update decodes the
// shared 21-word register image into one record per axis, logs bits it does
// not know (once per change), counts feedback temperature faults against a
// per-channel threshold and writes the warning registers back to clear them.
// Word k of an axis record belongs to fault source k of that axis.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "EStatus.h"

class CCommandList;
class CHwInterface;

class CFpgaFaults
{
public:
    static constexpr std::size_t RECORD_WORDS = 17;
    static constexpr std::size_t IMAGE_WORDS = 21;
    static constexpr std::size_t FEEDBACK_CHANNELS = 5;
    // Keyword id of FB#.HWTEMPFAULTTHRESH (the fieldbus objects bind it by id).
    static constexpr std::uint16_t ID_HW_TEMP_FAULT_THRESHOLD = 429;
    static constexpr std::uint16_t DEFAULT_TEMPERATURE_THRESHOLD = 10;

    // Image words.
    static constexpr std::size_t HARD_FAULT_GLOBAL = 0;
    static constexpr std::size_t SOFT_FAULT_GLOBAL = 1;
    static constexpr std::size_t HARD_FAULT_RMM_1 = 2;
    static constexpr std::size_t POWER_STAGE_1 = 4;
    static constexpr std::size_t POWER_STAGE_2 = 5;
    static constexpr std::size_t FEEDBACK_1 = 6;
    static constexpr std::size_t HARD_FAULT_POWER_GLOBAL = 11;
    static constexpr std::size_t SOFT_FAULT_POWER_GLOBAL = 12;
    static constexpr std::size_t WARNINGS = 13;
    static constexpr std::size_t FEEDBACK_WARNINGS_1 = 14;
    static constexpr std::size_t SOFT_FAULT_EMM_1 = 19;

    // FPGA registers written back.
    static constexpr std::uint32_t WARNING_REGISTER = 0x8C0;
    static constexpr std::uint32_t FEEDBACK_WARNING_REGISTER_1 = 0x8C4;
    // The fault register of feedback channel 1 (the others follow every 4
    // bytes): a written 1 clears a latched bit.
    static constexpr std::uint32_t FEEDBACK_FAULT_REGISTER_1 = 0x844;
    static constexpr std::uint32_t POWER_STAGE_ARM_REGISTERS[2] = {0x804, 0x808};

    using Record = std::array<std::uint32_t, RECORD_WORDS>;
    using Image = std::array<std::uint32_t, IMAGE_WORDS>;
    using FeedbackSet = std::bitset<FEEDBACK_CHANNELS>;

    // Reads "AxisCount" and "BoardType" of the control board: at most two
    // axes, and no more axes than power stages.
    explicit CFpgaFaults(CHwInterface& hw);
    virtual ~CFpgaFaults() = default;
    CFpgaFaults(const CFpgaFaults&) = delete;
    CFpgaFaults& operator=(const CFpgaFaults&) = delete;

    // Decodes the register image; the records are read afterwards. The flag
    // does not change the decoding.
    void Update(bool any_axis_enabled, FeedbackSet feedback_channels);

    // The published record of axis a is record a - 1.
    const std::vector<Record>& GetRecords() const { return m_records; }
    // Clears the fault words of axis a (from 1) once its faults are cleared.
    void ClearAxisFaults(std::uint16_t axis_id)
    {
        if (axis_id >= 1 && axis_id <= m_records.size()) {
            m_records[axis_id - 1U] = Record{};
        }
        if (axis_id >= 1 && axis_id <= m_working.size()) {
            m_working[axis_id - 1U] = Record{};
        }
    }

    // FB#.HWTEMPFAULTTHRESH, instances 1 to 5.
    void RegisterCommands(CCommandList& list);
    // 60 for a channel id above 5.
    EStatus SetTemperatureFaultThreshold(std::uint16_t value, std::uint16_t channel_id);
    std::uint16_t GetTemperatureFaultThreshold(std::uint16_t channel_id) const;

    // The register image and the decoded feedback fault words: one block
    // each for the whole program.
    static Image& RegisterImage() { return s_register_image; }
    static std::array<std::uint32_t, FEEDBACK_CHANNELS>& DecodedFeedbackFaults() { return s_decoded_feedback; }

    bool IsOvercurrentDetected() const { return overcurrent_hard_fault_detected != 0; }
    bool IsBusOvercurrentDetected() const { return bus_overcurrent_hard_fault_detected != 0; }

private:
    // Logs the unknown remainder of a global word when it changed.
    void CheckGlobalWord(std::uint32_t word, std::uint32_t known, std::uint32_t& last, const char* message);
    void DecodePowerStageFaults(Record& record, std::uint32_t word, std::size_t axis_index);
    bool DecodeFeedbackFaults(std::uint32_t value, std::size_t channel_index);
    void SetInAll(std::size_t word, std::uint32_t bits);
    void ClearInAll(std::size_t word, std::uint32_t bits);

    static Image s_register_image;
    static std::array<std::uint32_t, FEEDBACK_CHANNELS> s_decoded_feedback;

    CHwInterface& m_hw;
    std::vector<Record> m_records;
    std::vector<Record> m_working;
    Image m_previous_image{};
    std::uint32_t m_last_hard_global = 0;
    std::uint32_t m_last_soft_global = 0;
    std::uint32_t m_last_hard_rmm = 0;
    std::uint32_t m_last_hard_power_global = 0;
    std::uint32_t m_last_soft_power_global = 0;
    std::array<std::uint32_t, FEEDBACK_CHANNELS> m_last_feedback{};
    std::vector<std::uint32_t> m_last_power_stage;
    std::array<std::uint32_t, 2> m_last_emm{};
    std::uint32_t m_axis_count = 0;
    std::uint32_t m_power_stage_count = 0;
    std::uint8_t clear_warnings = 1;
    std::uint8_t m_power_stage_armed = 0;
    std::uint8_t overcurrent_hard_fault_detected = 0;
    std::uint8_t bus_overcurrent_hard_fault_detected = 0;
    bool m_any_fault = false;
    std::array<std::uint16_t, FEEDBACK_CHANNELS> m_temperature_counters{};
    std::array<std::uint16_t, FEEDBACK_CHANNELS> m_temperature_thresholds{};
};
