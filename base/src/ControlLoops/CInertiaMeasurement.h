// The inertia measurement of one axis. Built and destroyed by the axis; its
// measurement, recorder instance and keywords join with the control loops.
#pragma once

#include <memory_resource>

class CCommandList;
class IAxis;
namespace UserMgmt {
class CDriveUserManager;
}

namespace ControlLoops {

class CInertiaMeasurement
{
public:
    CInertiaMeasurement(IAxis& axis, std::pmr::memory_resource& memory) : m_axis(axis), m_memory(memory) {}

    // The measurement's keywords (none yet).
    void RegisterCommands(CCommandList& /*list*/, UserMgmt::CDriveUserManager* /*users*/) {}

private:
    [[maybe_unused]] IAxis& m_axis;
    [[maybe_unused]] std::pmr::memory_resource& m_memory;
};

}  // namespace ControlLoops
