#include "CFpgaFaults.h"

#include <memory>

#include "AssertException.h"
#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CmdStatus.h"
#include "CPowerBoard.h"
#include "CReadWriteCommand.h"
#include "HwInterfaceBits.h"
#include "Log.h"

namespace {
constexpr const char* FPGA_FAULTS_LOG_PATH = "platform/zynq/zynq_lib/src/CFpgaFaults";

// Record words and bits that this module sets.
constexpr std::size_t WORD_AXIS_CURRENT = 2;
constexpr std::uint32_t BIT_OUTPUT_OVERCURRENT = 0x20;     // 2002
constexpr std::uint32_t BIT_SENSOR_SHORT = 0x40;           // 2003
constexpr std::size_t WORD_POWER = 6;
constexpr std::uint32_t BIT_UNRECOGNIZED = 0x2;            // 1005
constexpr std::uint32_t BIT_REGEN_SHORT = 0x100;           // 2013
constexpr std::uint32_t BIT_BUS_OVERVOLTAGE = 0x400;       // 2015
constexpr std::uint32_t BIT_GATE_UNDERVOLTAGE = 0x800;     // 2016
constexpr std::size_t WORD_SUPERVISION = 7;
constexpr std::uint32_t BIT_POWER_BOARD_COMM = 0x8;        // 1002
constexpr std::size_t WORD_AXIS_STAGE = 8;
constexpr std::uint32_t BIT_POWER_STAGE = 0x40;            // 2012
constexpr std::size_t WORD_CORE = 9;
constexpr std::uint32_t BIT_PLL_LOST = 0x2;                // 7004
constexpr std::size_t WORD_STO = 15;
constexpr std::uint32_t BIT_STO_PULSE = 0x4;               // 9004
constexpr std::uint32_t BIT_STO_SIMULTANEITY = 0x8;        // 9005

constexpr std::uint32_t FEEDBACK_KNOWN_BITS = 0x1FFFF;
constexpr std::uint32_t FEEDBACK_TEMPERATURE_BIT = 0x40;
constexpr std::uint32_t POWER_STAGE_KNOWN_BITS = 0x7F;
constexpr std::uint32_t POWER_STAGE_ARM_VALUE = 0x0F;
}  // namespace

CFpgaFaults::Image CFpgaFaults::s_register_image{};
std::array<std::uint32_t, CFpgaFaults::FEEDBACK_CHANNELS> CFpgaFaults::s_decoded_feedback{};

CFpgaFaults::CFpgaFaults(CHwInterface& hw) : m_hw(hw)
{
    const CControlFactoryParams& control = hw.GetSystemInfo().GetControlFactoryParams();
    m_axis_count = control.GetAxisCount();
    VRX_ASSERT_AT(m_axis_count <= 2, FPGA_FAULTS_LOG_PATH, 37);
    m_power_stage_count =
        control.GetBoardType() == CControlFactoryParams::BOARD_TYPE_CENTRAL_POWER_SUPPLY ? 2 : m_axis_count;
    VRX_ASSERT_AT(m_axis_count <= m_power_stage_count, FPGA_FAULTS_LOG_PATH, 38);
    m_records.assign(m_axis_count, Record{});
    m_working.assign(m_axis_count, Record{});
    m_last_power_stage.assign(m_power_stage_count, 0);
    m_temperature_thresholds.fill(DEFAULT_TEMPERATURE_THRESHOLD);
    s_register_image.fill(0);
    s_decoded_feedback.fill(0);

    const char* cls = "CFpgaFaults";
    CDebugVariable::Register(cls, "clear_warnings", &clear_warnings, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(cls, "m_register_cache", s_register_image.data(), CDebugVariable::TYPE_U32);
    CDebugVariable::Register(cls, "overcurrent_hard_fault_detected", &overcurrent_hard_fault_detected,
                             CDebugVariable::TYPE_U8);
    CDebugVariable::Register(cls, "bus_overcurrent_hard_fault_detected", &bus_overcurrent_hard_fault_detected,
                             CDebugVariable::TYPE_U8);
}

void CFpgaFaults::SetInAll(std::size_t word, std::uint32_t bits)
{
    for (Record& record : m_working) {
        record[word] |= bits;
    }
}

void CFpgaFaults::ClearInAll(std::size_t word, std::uint32_t bits)
{
    for (Record& record : m_working) {
        record[word] &= ~bits;
    }
}

void CFpgaFaults::CheckGlobalWord(std::uint32_t word, std::uint32_t known, std::uint32_t& last, const char* message)
{
    const std::uint32_t remainder = word & ~known;
    if (remainder != 0) {
        m_any_fault = true;
        if (remainder != last) {
            VRX_LOG(FPGA_FAULTS_LOG_PATH, Log::Thread, Log::Info, message, remainder);
        }
    }
    last = remainder;
}

void CFpgaFaults::Update(bool /*any_axis_enabled*/, FeedbackSet feedback_channels)
{
    const Image& image = s_register_image;
    m_any_fault = false;
    for (Record& record : m_working) {
        record.fill(0);
    }

    if (const std::uint32_t word = image[SOFT_FAULT_GLOBAL]; word != 0) {
        if ((word & 0x1u) != 0) {
            SetInAll(WORD_CORE, BIT_PLL_LOST);
        }
        CheckGlobalWord(word, 0x1u, m_last_soft_global, "Unrecognized FPGA soft_fault_global, bits = 0x%x");
    }
    if (const std::uint32_t word = image[HARD_FAULT_GLOBAL]; word != 0) {
        CheckGlobalWord(word, 0x3u, m_last_hard_global, "Unrecognized FPGA Hard_Fault_Global, bits = 0x%x");
    }
    if (const std::uint32_t word = image[HARD_FAULT_RMM_1]; word != 0) {
        if ((word & 0x1Fu) != 0) {
            SetInAll(WORD_SUPERVISION, BIT_POWER_BOARD_COMM);
        }
        CheckGlobalWord(word, 0x1Fu, m_last_hard_rmm, "Unrecognized FPGA Hard_Fault_Rmm_1, bits = 0x%x");
    }

    const bool parallel = m_hw.GetPowerBoard().m_is_parallel_mode != 0;
    const std::uint32_t stage_words[2] = {parallel ? (image[POWER_STAGE_1] | image[POWER_STAGE_2]) : image[POWER_STAGE_1],
                                          parallel ? 0u : image[POWER_STAGE_2]};
    for (std::size_t axis = 0; axis < m_axis_count && axis < 2; ++axis) {
        DecodePowerStageFaults(m_working[axis], stage_words[axis], axis);
    }

    if (const std::uint32_t word = image[HARD_FAULT_POWER_GLOBAL]; word != 0) {
        if ((word & 0x1u) != 0) {
            SetInAll(WORD_POWER, BIT_BUS_OVERVOLTAGE);
        }
        if ((word & 0x2u) != 0) {
            SetInAll(WORD_POWER, BIT_GATE_UNDERVOLTAGE);
        }
        CheckGlobalWord(word, 0x3u, m_last_hard_power_global, "Unrecognized FPGA Hard_Fault_Power_Global, bits = 0x%x");
    }
    if (const std::uint32_t word = image[SOFT_FAULT_POWER_GLOBAL]; word != 0) {
        if ((word & 0x1u) != 0) {
            SetInAll(WORD_POWER, BIT_REGEN_SHORT);
        }
        CheckGlobalWord(word, 0x1u, m_last_soft_power_global, "Unrecognized FPGA Soft_Fault_Power_Global, bits = 0x%x");
    }

    for (std::size_t channel = 0; channel < FEEDBACK_CHANNELS; ++channel) {
        if (feedback_channels.test(channel) && DecodeFeedbackFaults(image[FEEDBACK_1 + channel], channel)) {
            m_any_fault = true;
        }
    }

    for (std::size_t emm = 0; emm < m_last_emm.size(); ++emm) {
        // A zero word resets the stored remainder as well.
        CheckGlobalWord(image[SOFT_FAULT_EMM_1 + emm], 0x7u, m_last_emm[emm],
                        "Unrecognized FPGA Soft Fault EMM, bits = 0x%x");
    }

    if ((m_hw.m_simulated_hardware_bits & SimulatedHardware::POWER_BOARD) != 0) {
        ClearInAll(WORD_POWER, 0x8u);
        ClearInAll(WORD_SUPERVISION, BIT_POWER_BOARD_COMM | (1u << 12) | (1u << 13));
    }
    if (m_hw.GetRmmFake().IsFaulted()) {
        SetInAll(WORD_SUPERVISION, BIT_POWER_BOARD_COMM);
    }
    if (m_any_fault) {
        SetInAll(WORD_POWER, BIT_UNRECOGNIZED);
    }
    m_records = m_working;

    if (clear_warnings != 0) {
        CFpgaGeneralPurposeFake& fpga = m_hw.GetGeneralPurposeFake();
        if (image[WARNINGS] != 0) {
            fpga.Write32(WARNING_REGISTER, m_previous_image[WARNINGS]);
        }
        for (std::size_t channel = 0; channel < FEEDBACK_CHANNELS; ++channel) {
            if (image[FEEDBACK_WARNINGS_1 + channel] != 0) {
                fpga.Write32(FEEDBACK_WARNING_REGISTER_1 + 4 * static_cast<std::uint32_t>(channel),
                             m_previous_image[FEEDBACK_WARNINGS_1 + channel]);
            }
        }
    }
    m_previous_image = image;
}

void CFpgaFaults::DecodePowerStageFaults(Record& record, std::uint32_t word, std::size_t axis_index)
{
    std::uint32_t& last = m_last_power_stage.at(axis_index);
    if (m_hw.GetPowerBoard().m_comm_up == 0) {
        m_power_stage_armed = 0;
        last = 0;
        return;
    }
    if (m_power_stage_armed == 0) {
        CFpgaRmmFake& link = m_hw.GetRmmFake();
        for (const std::uint32_t address : POWER_STAGE_ARM_REGISTERS) {
            (void)link.Write(address, POWER_STAGE_ARM_VALUE);
        }
        m_power_stage_armed = 1;
        return;
    }
    if (word == 0) {
        return;
    }
    if ((word & 0x4u) != 0) {
        record[WORD_AXIS_CURRENT] |= BIT_OUTPUT_OVERCURRENT;
        bus_overcurrent_hard_fault_detected = 1;
    }
    if ((word & 0x3u) != 0) {
        record[WORD_AXIS_CURRENT] |= BIT_SENSOR_SHORT;
    }
    if ((word & 0x8u) != 0) {
        record[WORD_AXIS_CURRENT] |= BIT_OUTPUT_OVERCURRENT;
        overcurrent_hard_fault_detected = 1;
    }
    if ((word & 0x10u) != 0) {
        record[WORD_AXIS_STAGE] |= BIT_POWER_STAGE;
    }
    if ((word & 0x40u) != 0) {
        record[WORD_STO] |= BIT_STO_PULSE;
    }
    if ((word & 0x20u) != 0) {
        record[WORD_STO] |= BIT_STO_SIMULTANEITY;
    }
    const std::uint32_t remainder = word & ~POWER_STAGE_KNOWN_BITS;
    if (remainder != 0) {
        record[WORD_POWER] |= BIT_UNRECOGNIZED;
        if (remainder != last) {
            VRX_LOG(FPGA_FAULTS_LOG_PATH, Log::Thread, Log::Info, "Unrecognized FPGA power stage fault on axis %d, bits = 0x%x",
                    static_cast<int>(axis_index + 1), remainder);
        }
    }
    last = remainder;
}

bool CFpgaFaults::DecodeFeedbackFaults(std::uint32_t value, std::size_t channel_index)
{
    std::uint32_t& decoded = s_decoded_feedback[channel_index];
    if (value == 0) {
        decoded = 0;
        return false;
    }
    decoded = value & FEEDBACK_KNOWN_BITS & ~FEEDBACK_TEMPERATURE_BIT;
    std::uint16_t& counter = m_temperature_counters[channel_index];
    if ((value & FEEDBACK_TEMPERATURE_BIT) != 0) {
        ++counter;
        const std::uint16_t threshold = m_temperature_thresholds[channel_index];
        if (threshold != 0 && counter >= threshold) {
            decoded |= FEEDBACK_TEMPERATURE_BIT;
            counter = 0;
        } else {
            m_hw.GetGeneralPurposeFake().Write32(
                FEEDBACK_FAULT_REGISTER_1 + 4 * static_cast<std::uint32_t>(channel_index), FEEDBACK_TEMPERATURE_BIT);
        }
    } else {
        counter = 0;
    }
    const std::uint32_t remainder = value & ~FEEDBACK_KNOWN_BITS;
    if (remainder == 0) {
        return false;
    }
    if (remainder != m_last_feedback[channel_index]) {
        VRX_LOG(FPGA_FAULTS_LOG_PATH, Log::Thread, Log::Info, "Unrecognized FPGA Fbk %d, bits = 0x%x",
                static_cast<int>(channel_index), remainder);
        m_last_feedback[channel_index] = remainder;
    }
    return true;
}

EStatus CFpgaFaults::SetTemperatureFaultThreshold(std::uint16_t value, std::uint16_t channel_id)
{
    if (channel_id < 1 || channel_id > FEEDBACK_CHANNELS) {
        return CmdStatus::InvalidIndex;
    }
    m_temperature_thresholds[channel_id - 1] = value;
    return STATUS_SUCCESS;
}

std::uint16_t CFpgaFaults::GetTemperatureFaultThreshold(std::uint16_t channel_id) const
{
    return channel_id >= 1 && channel_id <= FEEDBACK_CHANNELS ? m_temperature_thresholds[channel_id - 1] : 0;
}

void CFpgaFaults::RegisterCommands(CCommandList& list)
{
    using Faults = CFpgaFaults;
    for (std::uint16_t channel = 1; channel <= FEEDBACK_CHANNELS; ++channel) {
        list.RegisterCommand(new CReadWriteCommand<std::uint16_t>(
            ID_HW_TEMP_FAULT_THRESHOLD, "FB#.HWTEMPFAULTTHRESH", channel, DEFAULT_TEMPERATURE_THRESHOLD, ATT_GROUPED,
            0, 1, true,
            std::make_shared<CGetCmdDataReturnType<Faults, std::uint16_t>>(
                this, [channel](Faults* faults) { return faults->GetTemperatureFaultThreshold(channel); }),
            std::make_shared<CSetCmdDataReturnEStatus<Faults, std::uint16_t>>(
                this,
                [channel](Faults* faults, std::uint16_t value) {
                    return faults->SetTemperatureFaultThreshold(value, channel);
                }),
            std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(0, 65535)));
    }
}
