// Foldback model of the power stage: an integrator in the current domain
// that runs between the continuous current and a saturation current. The
// set-up derives the saturation current, the decay and recovery rates and the
// shortest recovery time from peak and continuous current.
#pragma once

#include <cstdint>

#include "CFoldbackBase.h"

class CDriveFoldback : public CFoldbackBase
{
public:
    CDriveFoldback(std::uint16_t axis_id, FlashDataStorage* storage);

    // Keeps the previous values when the continuous current is not above 0
    // or the peak is not above the continuous current (the arithmetic would
    // divide by zero or run backwards).
    void Recalculate() override;

    std::int32_t GetT1() const { return m_t1; }
    std::int32_t GetT2() const { return m_t2; }
    std::uint32_t GetMinRecoveryTime() const { return m_min_recovery_time; }
    std::int32_t GetSaturationCurrent() const { return m_i_sat; }
    std::int32_t GetRecoveryRate() const { return m_recovery_rate; }
    std::int32_t GetDecayRate() const { return m_decay_rate; }
    std::int64_t GetIntegrator() const { return m_integrator; }
    std::int32_t GetUnclampedFoldCurrent() const { return m_i_fold_unclamped; }

private:
    std::int32_t m_t1 = 2500;
    std::int32_t m_t2 = 5000;
    std::uint32_t m_min_recovery_time = 0;
    std::int32_t m_i_sat = 39483;
    std::int32_t m_recovery_rate = 0;
    std::int32_t m_decay_rate = 419;
    std::int32_t m_shift = 20;
    std::int64_t m_integrator = 0;
    std::int32_t m_i_fold_unclamped = 0;
};
