#include "CDebugVariable.h"
#include "CDriveFoldback.h"
#include "CHwInterface.h"

CDriveFoldback::CDriveFoldback(std::uint16_t axis_id, FlashDataStorage* storage) : CFoldbackBase(axis_id, storage)
{
    m_i_peak = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    m_i_continuous = 5643;
    m_i_fold = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    Recalculate();
    m_i_fold_unclamped = m_i_sat;
    const auto n = static_cast<std::uint8_t>(axis_id);
    constexpr const char* CLASS = "CDriveFoldback";
    CDebugVariable::RegisterIndexed(CLASS, n, "m_i_peak", &m_i_peak);
    CDebugVariable::RegisterIndexed(CLASS, n, "m_i_continuous", &m_i_continuous);
    CDebugVariable::RegisterIndexed(CLASS, n, "m_i_fold", &m_i_fold);
    CDebugVariable::RegisterIndexed(CLASS, n, "m_i_fold_unclamped", &m_i_fold_unclamped);
    CDebugVariable::RegisterIndexed(CLASS, n, "m_i_sat", &m_i_sat);
    CDebugVariable::RegisterIndexed(CLASS, n, "m_min_recovery_time", &m_min_recovery_time);
    CDebugVariable::RegisterIndexed(CLASS, n, "m_integrator", &m_integrator);
}

void CDriveFoldback::Recalculate()
{
    const std::int64_t peak = m_i_peak;
    const std::int64_t cont = m_i_continuous;
    if (cont <= 0 || peak <= cont) {
        return;
    }
    const std::int64_t one = std::int64_t{1} << m_shift;
    const std::int64_t decay = static_cast<std::int64_t>(static_cast<std::uint64_t>(one) / static_cast<std::uint32_t>(m_t1));
    // (P - C) * k * T2 >> n; at least 1 count for P > C with these constants.
    // The products are taken in 128 bits so that large unchecked currents
    // cannot overflow; results outside the stored widths keep the old values.
    const __int128 m = (static_cast<__int128>(peak - cont) * decay * m_t2) >> m_shift;
    const __int128 sat = peak + m;
    if (m <= 0 || sat > INT32_MAX) {
        return;
    }
    const __int128 recovery_time = (static_cast<__int128>(peak - cont) * (sat - cont) * m_t2) / (m * cont);
    if (recovery_time <= 0 || recovery_time > UINT32_MAX) {
        return;
    }
    m_decay_rate = static_cast<std::int32_t>(decay);
    m_i_sat = static_cast<std::int32_t>(sat);
    m_min_recovery_time = static_cast<std::uint32_t>(recovery_time);
    m_recovery_rate = static_cast<std::int32_t>((((sat - cont) * one) / cont) / recovery_time);
    // A stored integrator (from before the last power cycle) is taken up;
    // without one the model starts saturated.
    std::int64_t integrator = m_i_sat;
    (void)ReadStoredState(DriveStateSlot(m_axis_id), INT32_MAX, integrator);
    m_integrator = integrator << m_shift;
    UpdateScaling();
}
