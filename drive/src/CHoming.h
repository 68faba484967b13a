// The homing of one axis: its own parameter block, the active block (its own
// or that of the homing source axis), the allowed homing modes and the
// homing source axis. The homing sequences join with the homing component.
#pragma once

#include <cstdint>
#include <vector>

#include "EStatus.h"

class CHoming
{
public:
    static constexpr std::uint16_t MODE_FROM_SOURCE_AXIS = 19;

    struct SParameters
    {
        std::uint16_t mode = 0;
        std::int64_t position = 0;  // HOME.P
        std::uint16_t peak_current = 141;  // HOME.IPEAK
        std::uint8_t direction = 0;        // HOME.DIR
    };

    explicit CHoming(std::uint16_t axis_id) : m_axis_id(axis_id)
    {
        for (std::uint16_t mode = 0; mode <= 13; ++mode) {
            m_allowed_modes.push_back(mode);
        }
        m_allowed_modes.push_back(15);
        m_allowed_modes.push_back(16);
    }

    SParameters& GetOwnParameters() { return m_own; }
    SParameters& GetActiveParameters() { return *m_active; }
    void SetActiveParameters(SParameters& block) { m_active = &block; }
    std::vector<std::uint16_t>& GetAllowedModes() { return m_allowed_modes; }
    std::uint16_t GetSourceAxis() const { return m_source_axis; }
    void SetSourceAxis(std::uint16_t axis) { m_source_axis = axis; }
    // Modes that need the homing peak current.
    static bool NeedsPeakCurrent(std::uint16_t mode) { return mode == 8 || mode == 9 || mode == 10 || mode == 12; }
    std::uint16_t GetAxisId() const { return m_axis_id; }
    // Ends a homing at once or with its deceleration (the motion holder's
    // switch to another motion, abort and halt).
    EStatus Abort()
    {
        m_aborted = 1;
        return STATUS_SUCCESS;
    }
    EStatus Stop()
    {
        m_stopped = 1;
        return STATUS_SUCCESS;
    }
    std::uint8_t WasAborted() const { return m_aborted; }
    std::uint8_t WasStopped() const { return m_stopped; }
    // The position a homing starts from (synchronised on a motion change).
    std::int64_t& StartPosition() { return m_start_position; }
    // The maximum-distance window of the homing search.
    void DisarmMaxDistanceWindow() { m_max_distance_armed = 0; }
    std::uint8_t IsMaxDistanceArmed() const { return m_max_distance_armed; }

    // ---- what the axis reads and sets (the homing sequences set the rest) ----
    static constexpr std::uint32_t STATUS_FAULT_ABORT = 0x40000000;
    bool IsRunning() const { return m_running != 0; }
    void SetRunning(bool running) { m_running = running ? 1 : 0; }
    std::uint32_t GetStatusBits() const { return m_status_bits; }
    // A fault reaction aborts a running homing.
    void SetFaultAbort() { m_status_bits |= STATUS_FAULT_ABORT; }
    // The homing warnings (the axis reports them latched, without bits 0 and
    // 1) and the homing fault latch.
    std::uint32_t& WarningLatch() { return m_warning_latch; }
    std::uint32_t& FaultLatch() { return m_fault_latch; }
    // The reference-pulse source: the homing's own (0) or that of the smart
    // feedback adapter serving the position feedback.
    void UseReferenceSource(std::uint16_t source) { m_reference_source = source; }
    std::uint16_t GetReferenceSource() const { return m_reference_source; }

private:
    std::uint16_t m_axis_id;
    SParameters m_own;
    SParameters* m_active = &m_own;
    std::vector<std::uint16_t> m_allowed_modes;
    std::uint16_t m_source_axis = 1;
    std::uint16_t m_angle_divisor = 2;
    std::uint8_t m_max_distance_armed = 0;
    std::uint8_t m_aborted = 0;
    std::uint8_t m_stopped = 0;
    std::int64_t m_start_position = 0;
    std::uint8_t m_running = 0;
    std::uint32_t m_status_bits = 0;
    std::uint32_t m_warning_latch = 0;
    std::uint32_t m_fault_latch = 0;
    std::uint16_t m_reference_source = 0;
};
