// The safety-over-EtherCAT frame object of the CANopen stack: it keeps the
// FSoE master frames of the axes and the slave frames received from the
// safety module, copies each axis's slave frame into the transmit process
// data in place of that axis's FSoE PDO, and offers the master frames'
// command byte and data word as the nameless keywords 1397 and 1398.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "CConvert.h"
#include "Safety/CUartFrame.h"

class CCommandList;
class CFpgaSafetyUart;
class CSafetyDeviceSimulation;

namespace Safety {

class CSafetySystem;

class CFSoE
{
public:
    static constexpr const char* CLASS_NAME = "CFSoE";
    // Keyword ids: the master frame's command byte and data word per axis.
    static constexpr std::uint16_t ID_MASTER_COMMAND = 1397;
    static constexpr std::uint16_t ID_MASTER_DATA = 1398;
    // The FSoE transmit PDOs of the first and the second axis.
    static constexpr std::uint16_t PDO_AXIS1 = 0x1A50;
    static constexpr std::uint16_t PDO_AXIS2 = 0x1A60;
    // Frame lengths per axis with the safety module (option word 1) and without.
    static constexpr std::uint8_t MASTER_LENGTH_MODULE = 11;
    static constexpr std::uint8_t SLAVE_LENGTH_MODULE = 31;
    static constexpr std::uint8_t FRAME_LENGTH_OTHER = 7;
    // Frame reads per copy of the first axis's PDO.
    static constexpr int READS_PER_COPY = 3;

    // `uart`: the safety module's second serial interface.
    CFSoE(CFpgaSafetyUart& uart, std::uint32_t safety_option_word, std::uint8_t axis_count);
    CFSoE(const CFSoE&) = delete;
    CFSoE& operator=(const CFSoE&) = delete;

    // Keywords 1397 and 1398 for every axis; with safety present it keeps
    // the address of each axis's AXIS#.SAFE.FSOE.STATE value (a missing
    // instance is an assertion). Runs on main during start.
    void RegisterCommands(CCommandList& list);

    // The transmit process-data build offers every entry of its layout by
    // its index. 0: the slave frame of the entry's axis was copied to
    // buffer[position] (what fits before `size`) and position advanced by
    // the slave length; 1: nothing copied, the build writes the entry.
    // Runs in the process-data handling.
    std::uint8_t CopySlaveFrame(std::uint16_t pdo_index, std::uint8_t* buffer, std::size_t size,
                                std::size_t& position);

    // The command byte and the data word (payload bytes +1, +2, +5, +6,
    // first most significant) of an axis's master frame; 0 for an axis
    // outside 1 to the axis count.
    std::uint8_t GetMasterCommand(std::uint16_t axis) const;
    std::uint32_t GetMasterData(std::uint16_t axis) const;

    // The simulated module whose answers stand for the serial link while
    // m_enable_sw_simulation is set.
    void AttachSimulation(const CSafetyDeviceSimulation* simulation) { m_simulation = simulation; }

    // The safety system whose frames this object carries (none until the
    // fieldbus is told).
    void SetFrameOwner(CSafetySystem* owner) { m_frame_owner = owner; }
    CSafetySystem* GetFrameOwner() const { return m_frame_owner; }

    std::uint8_t GetMasterLength() const { return m_master_length; }
    std::uint8_t GetSlaveLength() const { return m_slave_length; }
    std::uint8_t GetAxisCount() const { return m_axis_count; }
    bool IsSafetyPresent() const { return m_safety_present; }
    CUartFrame& GetMasterFrames() { return m_master_frames; }
    const CUartFrame& GetReceivedFrames() const { return m_received_frames; }
    const void* GetStateAddress(std::uint16_t axis) const;

    bool m_enable_sw_simulation = false;
    std::uint32_t m_received_frame_with_bad_frame_type = 0;
    std::uint32_t m_received_frame_with_bad_frame_length = 0;

private:
    void ReadSlaveFrames();
    void CopyAxisFrame(std::size_t offset, std::uint8_t* buffer, std::size_t size, std::size_t& position) const;

    std::uint8_t m_master_length;
    std::uint8_t m_slave_length;
    CUartFrame m_frame_a;
    std::uint8_t m_axis_count;
    CFpgaSafetyUart& m_uart;
    CUartFrame m_received_frames;
    CUartFrame m_master_frames;
    const CSafetyDeviceSimulation* m_simulation = nullptr;
    bool m_safety_present;
    std::array<const void*, CConvert::AXIS_COUNT> m_state_addresses{};
    CSafetySystem* m_frame_owner = nullptr;
};

}  // namespace Safety
