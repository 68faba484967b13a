// The drive-side end of the signals that tell an axis's block model when to
// reset its loop integrators, its position and its acceleration, and which
// observer type is selected; also the axis's KI mode (all loop integrators
// together, or one at a time). Its cells are bound into the axis's record of
// model signals at construction.
#pragma once

#include <cstdint>

#include "EnumDescription.h"

class CCommandList;
class IModelHost;
struct AxisModelSignals;

class CControlLoops
{
public:
    enum IntegratorDependencyMode : std::uint8_t
    {
        AllIntegratorsOn = 0,
        OneIntegratorAtATime = 1,
    };

    static const EnumDescription INTEGRATOR_MODE_DESCRIPTION;
    // Built once for the observer; no keyword carries them in this build.
    static const EnumDescription OBSERVER_TYPE_DESCRIPTION;
    static const EnumDescription OBSERVER_MODE_DESCRIPTION;

    // Points the observer-type reference and the sources of the five reset
    // cells of record axis id - 1 at its own cells.
    CControlLoops(std::uint16_t axis_id, IModelHost& tessaform);
    CControlLoops(const CControlLoops&) = delete;
    CControlLoops& operator=(const CControlLoops&) = delete;

    // "AXIS#.VL.INTEGRATORRESETSTATE", "AXIS#.PL.INTEGRATORRESETSTATE" and
    // "AXIS#.VL.KIMODE". Runs at start-up on main.
    void RegisterCommands(CCommandList& list);

    // The axis's record of model signals (other parts bind their own signals
    // through it).
    AxisModelSignals& GetSignals() { return *m_signals; }
    std::uint8_t GetKiMode() const { return m_ki_mode; }
    double GetVelocityIntegratorResetState() const { return m_velocity_integrator_reset; }
    double GetPositionIntegratorResetState() const { return m_position_integrator_reset; }

private:
    std::uint16_t m_axis_id;
    AxisModelSignals* m_signals;
    std::uint8_t m_ki_mode = OneIntegratorAtATime;
    double m_observer_type = 0.0;
    double m_position_integrator_reset = 0.0;
    double m_velocity_integrator_reset = 0.0;
    double m_position_reset_first = 0.0;
    double m_acceleration_reset = 0.0;
    std::uint8_t m_flag_1 = 0;
    double m_position_reset_second = 0.0;
    double m_spare = 0.0;
    std::uint8_t m_flag_2 = 0;
};
