#include "CFSoE.h"

#include <algorithm>
#include <memory>

#include "CCommandList.h"
#include "CDebugVariable.h"
#include "CFpgaSafetyUart.h"
#include "CReadOnlyCommand.h"
#include "HwInterfaceBits.h"
#include "Safety/CSafetyDevice.h"
#include "Safety/CSafetyDeviceSimulation.h"

namespace Safety {

CFSoE::CFSoE(CFpgaSafetyUart& uart, std::uint32_t safety_option_word, std::uint8_t axis_count)
    : m_master_length(safety_option_word == SafetyOption::MODULE ? MASTER_LENGTH_MODULE : FRAME_LENGTH_OTHER),
      m_slave_length(safety_option_word == SafetyOption::MODULE ? SLAVE_LENGTH_MODULE : FRAME_LENGTH_OTHER),
      m_axis_count(std::min<std::uint8_t>(axis_count, static_cast<std::uint8_t>(CConvert::AXIS_COUNT))),
      m_uart(uart),
      m_safety_present(safety_option_word == SafetyOption::MODULE || safety_option_word == SafetyOption::PASS_THROUGH_PLUS)
{
    m_frame_a.Clear();
    m_received_frames.Clear();
    m_master_frames.Clear();
    m_master_frames.SetChannel(CUartFrame::CHANNEL_FSOE);
    m_master_frames.SetLength(static_cast<std::uint8_t>(2U * m_master_length));
    CDebugVariable::Register(CLASS_NAME, "m_enable_sw_simulation", &m_enable_sw_simulation, CDebugVariable::TYPE_U8);
    CDebugVariable::Register(CLASS_NAME, "m_received_frame_with_bad_frame_type", &m_received_frame_with_bad_frame_type,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(CLASS_NAME, "m_received_frame_with_bad_frame_length",
                             &m_received_frame_with_bad_frame_length, CDebugVariable::TYPE_U32);
}

void CFSoE::RegisterCommands(CCommandList& list)
{
    for (std::uint16_t axis = 1; axis <= m_axis_count; ++axis) {
        list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(
            ID_MASTER_COMMAND, "", axis, 0, 0, 0, FieldbusDataType::Integer,
            std::make_shared<CGetCmdDataReturnType<CFSoE, std::uint8_t>>(
                this, [axis](CFSoE* fsoe) { return fsoe->GetMasterCommand(axis); })));
        list.RegisterCommand(new CReadOnlyCommand<std::uint32_t>(
            ID_MASTER_DATA, "", axis, 0, 0, 0, FieldbusDataType::Integer,
            std::make_shared<CGetCmdDataReturnType<CFSoE, std::uint32_t>>(
                this, [axis](CFSoE* fsoe) { return fsoe->GetMasterData(axis); })));
        if (m_safety_present) {
            m_state_addresses[axis - 1U] =
                list.GetCommandInstance(CSafetyDevice::ID_FSOE_STATE, axis)->GetFastAccessAddress();
        }
    }
}

const void* CFSoE::GetStateAddress(std::uint16_t axis) const
{
    return axis >= 1 && axis <= CConvert::AXIS_COUNT ? m_state_addresses[axis - 1U] : nullptr;
}

std::uint8_t CFSoE::GetMasterCommand(std::uint16_t axis) const
{
    if (axis < 1 || axis > m_axis_count) {
        return 0;
    }
    return m_master_frames.Payload()[(axis - 1U) * m_master_length];
}

std::uint32_t CFSoE::GetMasterData(std::uint16_t axis) const
{
    if (axis < 1 || axis > m_axis_count) {
        return 0;
    }
    const std::uint8_t* frame = m_master_frames.Payload() + (axis - 1U) * m_master_length;
    return (static_cast<std::uint32_t>(frame[1]) << 24) | (static_cast<std::uint32_t>(frame[2]) << 16) |
           (static_cast<std::uint32_t>(frame[5]) << 8) | frame[6];
}

void CFSoE::ReadSlaveFrames()
{
    if (m_enable_sw_simulation && m_simulation != nullptr) {
        (void)m_simulation->GetFsoeAnswer(m_received_frames);
    } else {
        m_uart.SetPollIndex(m_uart.GetNextIndex());
        bool valid = false;
        for (int read = 0; read < READS_PER_COPY; ++read) {
            CUartFrame& target = valid ? m_frame_a : m_received_frames;
            if (m_uart.Receive(target) == CFpgaSafetyUart::FrameRead) {
                valid = true;
            }
        }
    }
    if (m_received_frames.Channel() != CUartFrame::CHANNEL_FSOE) {
        ++m_received_frame_with_bad_frame_type;
    }
    if (m_received_frames.Length() != 2U * m_slave_length) {
        ++m_received_frame_with_bad_frame_length;
    }
}

void CFSoE::CopyAxisFrame(std::size_t offset, std::uint8_t* buffer, std::size_t size, std::size_t& position) const
{
    const std::size_t room = position < size ? size - position : 0;
    const std::size_t count = std::min<std::size_t>(m_slave_length, room);
    std::copy_n(m_received_frames.Payload() + offset, count, buffer + position);
    position = std::min(position + m_slave_length, size);
}

std::uint8_t CFSoE::CopySlaveFrame(std::uint16_t pdo_index, std::uint8_t* buffer, std::size_t size,
                                   std::size_t& position)
{
    if (!m_safety_present) {
        return 1;
    }
    const bool second_axis = pdo_index == PDO_AXIS2 && m_axis_count >= 2;
    if (!m_uart.IsSmmReady()) {
        // No frame from the module: each axis's PDO carries that axis's last
        // received frame; every other entry is the build's own.
        m_uart.ReleaseReceiveBuffers();
        if (pdo_index == PDO_AXIS1 || second_axis) {
            CopyAxisFrame(second_axis ? m_slave_length : 0U, buffer, size, position);
            return 0;
        }
        return 1;
    }
    if (pdo_index == PDO_AXIS1) {
        ReadSlaveFrames();
        CopyAxisFrame(0, buffer, size, position);
        return 0;
    }
    if (second_axis) {
        CopyAxisFrame(m_slave_length, buffer, size, position);
        return 0;
    }
    return 1;
}

}  // namespace Safety
