// The fault mapping of one axis of the CANopen drive profile: turns changes
// of the axis's fault and warning bits into emergencies. Offline no fault
// is collected, so it has no emergency to report.
#pragma once

#include <cstdint>

#include "CId.h"
#include "CProfile.h"

class CCommandList;

namespace CanOpen {

class CCanFaults
{
public:
    explicit CCanFaults(CId axis) : m_axis_id(axis.Get()) {}
    virtual ~CCanFaults() = default;
    CCanFaults(const CCanFaults&) = delete;
    CCanFaults& operator=(const CCanFaults&) = delete;

    // Runs in the fieldbus background: honours a request to forget the
    // reported faults (the remembered images are cleared with it).
    void CollectInBackground();
    // The list of new emergencies (at most 16, ended by code 0 when
    // shorter), or null; `pending` is set while changes are outstanding.
    // Nothing is collected offline: null.
    virtual const SEmergencyEntry* GetNewEmergencies(bool& pending);

    void SetCommandHandler(CCommandList& handler) { m_command_handler = &handler; }
    CId GetAxisId() const { return CId(m_axis_id); }
    CCommandList* GetCommandHandler() const { return m_command_handler; }

    // Set by the drive profile: forget what was reported.
    bool m_forget_reported = false;

private:
    std::uint16_t m_axis_id;
    CCommandList* m_command_handler = nullptr;
    std::uint32_t m_reported_faults = 0;
    std::uint32_t m_reported_warnings = 0;
};

}  // namespace CanOpen
