// Commutation of one axis: whether the FPGA commutates from the feedback
// angle or the firmware supplies the angle, and the commutation settings of
// every power stage of the axis (selected entry, pole pairs, angle offset).
// One mode and one offset are kept per feedback channel so that switching
// the current-loop feedback restores that feedback's settings.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class CFpgaCommutation;
class CHwInterface;
class CMotorParameters;

class CCommutation
{
public:
    static constexpr std::size_t ENTRY_COUNT = 5;

    CCommutation(CHwInterface& hw, std::uint16_t axis_id);

    // Appends a stage and its module; a stage already in the list is a broken invariant.
    void AddPowerStage(std::uint16_t stage_id);
    void AttachMotorParameters(const CMotorParameters* parameters) { m_motor_parameters = parameters; }
    // MOTOR.POLES (low byte) for rotary motors, 2 for a type-1 motor with
    // poles, 0 without poles or motor parameters.
    std::uint8_t ComputeMode() const;
    // Writes the selected entry, the pole pairs (0 under firmware
    // commutation) and the offset to every module. The caller decides
    // whether firmware commutation is required.
    void ApplyToFpga(bool firmware_commutation);
    // The first module's electrical angle; without a module a broken invariant.
    std::uint16_t ReadCommutationAngle();
    // The offset of the selected entry, written to every module.
    void SetCommutationOffset(std::uint16_t offset);
    // The current-loop feedback became FBn (index n - 1): its stored offset
    // and mode come back, then ApplyToFpga. Indexes outside the table are ignored.
    void SelectFeedback(std::uint32_t index, bool firmware_commutation);
    // The pole count changed: the selected entry's mode is recomputed and its
    // pole pairs written to every module.
    void OnPolesChanged();

    bool IsFirmwareCommutation() const { return enable_fw_commutation != 0; }
    std::uint32_t GetSelectedIndex() const { return m_selected_index; }
    std::uint8_t GetMode() const { return m_mode; }
    // Bit 0: the current-loop feedback stayed invalid for more than ten
    // monitoring cycles (set by the drive core).
    std::uint32_t& FaultWord() { return m_fault_word; }
    std::uint16_t GetOffset() const { return m_offset; }
    const std::vector<std::uint16_t>& GetPowerStages() const { return m_stage_ids; }

private:
    CHwInterface& m_hw;
    std::uint16_t m_axis_id;
    std::vector<std::uint16_t> m_stage_ids;
    std::vector<CFpgaCommutation*> m_modules;
    std::uint32_t m_selected_index = 0;
    std::uint8_t m_mode = 0;
    std::uint16_t m_offset = 0;
    std::array<std::uint8_t, ENTRY_COUNT> m_modes{};
    std::array<std::uint16_t, ENTRY_COUNT> m_offsets{};
    std::uint8_t enable_fw_commutation = 0;
    std::uint32_t m_fault_word = 0;
    const CMotorParameters* m_motor_parameters = nullptr;
};
