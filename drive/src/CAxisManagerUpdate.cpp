// The axis manager's per-cycle update of its axes.
#include <algorithm>

#include "CAxis.h"
#include "CAxisManager.h"
#include "CCommandState.h"
#include "CControl.h"
#include "CElectronicGearing.h"
#include "CHoming.h"
#include "CHwInterface.h"
#include "CMotion.h"
#include "CMotionTask.h"
#include "CMotorParameters.h"
#include "CWakeAndShake.h"
#include "DriveOperational.h"

namespace {

constexpr std::uint16_t WORD_POSITION_SERVICE = CCommandState::SOURCE_SERVICE | CCommandState::OP_POSITION;
// Hysteresis of the peak-current boost in ohms.
constexpr std::int64_t BOOST_HYSTERESIS = 20;

bool IsHardStopHoming(std::uint16_t mode) { return mode == 8 || mode == 9 || mode == 10 || mode == 12; }

bool WantsAutoHoming(CAxis& axis)
{
    return axis.GetMotion().GetHomeAutoMove() == 1 && axis.GetCommandState()->GetCommandWord() == WORD_POSITION_SERVICE;
}

}  // namespace

void CAxisManager::UpdateAxes()
{
    const bool gantry = m_axes.size() > 1 && Slave().GetCommandState()->IsGantrySource();
    for (const auto& axis : m_axes) {
        if ((axis->GetMotion().GetMotionStatus() & CMotion::STATUS_HOME_FOUND) != 0) {
            axis->SetWarningBits(axis->GetWarningBits() & ~CAxis::WARNING_HOMING_NEEDED);
        }
        axis->GetWakeAndShake().Step();
        if (!gantry && WantsAutoHoming(*axis)) {
            axis->CheckAutoHoming();
        }
    }
    // A gantry pair homes when its master asks for it.
    if (gantry && WantsAutoHoming(Master())) {
        Master().CheckAutoHoming();
        Slave().CheckAutoHoming();
    }
    for (const auto& axis : m_axes) {
        UpdateHardStopCurrentLimits(*axis);
        FinishReplacedMotion(*axis);
        UpdatePeakCurrentBoost(*axis);
    }
}

// While a hard-stop homing runs the current is held at its HOME.IPEAK; the
// limits it replaced come back once home is found or the homing failed.
void CAxisManager::UpdateHardStopCurrentLimits(CAxis& axis)
{
    CMotion& motion = axis.GetMotion();
    const CHoming::SParameters& homing = motion.GetHoming().GetActiveParameters();
    if (!IsHardStopHoming(homing.mode)) {
        return;
    }
    CCurrentRegulator& regulator = axis.GetControl().GetCurrentRegulator();
    CAxis::SHomingCurrentLimits& limits = axis.HomingCurrentLimits();
    const std::uint32_t status = motion.GetMotionStatus();
    if ((status & CMotion::STATUS_HOMING_RUNNING) != 0 && (status & CMotion::STATUS_HOME_FOUND) == 0 &&
        limits.active == 0) {
        limits.saved_positive = static_cast<std::uint16_t>(regulator.GetEffectivePositiveLimit());
        limits.saved_negative = static_cast<std::uint16_t>(regulator.GetEffectiveNegativeLimit());
        (void)regulator.SetPositiveCurrentLimit(static_cast<std::int16_t>(homing.peak_current));
        (void)regulator.SetNegativeCurrentLimit(static_cast<std::int16_t>(-static_cast<std::int32_t>(homing.peak_current)));
        limits.active = 1;
    } else if ((status & (CMotion::STATUS_HOME_FOUND | CMotion::STATUS_HOMING_ERROR)) != 0 && limits.active != 0) {
        (void)regulator.SetPositiveCurrentLimit(static_cast<std::int16_t>(limits.saved_positive));
        (void)regulator.SetNegativeCurrentLimit(static_cast<std::int16_t>(limits.saved_negative));
        limits.active = 0;
    }
}

// A jog that replaced the running motion lets that motion run one more cycle
// (its outputs are dropped) so that it ends cleanly.
void CAxisManager::FinishReplacedMotion(CAxis& axis)
{
    CMotion& motion = axis.GetMotion();
    if (motion.GetHandover() == 0) {
        return;
    }
    std::int32_t velocity = 0;
    std::int64_t position = 0;
    std::uint32_t status = 0;
    switch (motion.GetPreviousMotionType()) {
    case CMotion::TYPE_MOTION_TASK:
        (void)motion.GetMotionTask().StopTask();
        motion.GetMotionTask().UpdateCycle(velocity, position, status);
        break;
    case CMotion::TYPE_HOMING:
        (void)motion.GetHoming().AbortHoming();
        (void)motion.GetHoming().UpdateCycle(velocity, position, status);
        break;
    case CMotion::TYPE_GEARING: {
        CElectronicGearing& gearing = motion.GetGearing();
        if (gearing.GetStatus() != CElectronicGearing::STATUS_ABORTED && gearing.GetSignal() != 0) {
            gearing.SetSignal(CElectronicGearing::SIGNAL_ABORT);
        }
        (void)gearing.Step();
        break;
    }
    default: break;
    }
    const std::uint8_t type = motion.GetMotionType();
    if (type != CMotion::TYPE_NONE && type != CMotion::TYPE_HOMING) {
        motion.SetMotionStatus(motion.GetMotionStatus() & ~CMotion::STATUS_HOMED_FAULT_BITS);
    }
    motion.ClearHandover();
}

// A cold motor (the X23 resistance at least 20 ohms below the threshold) may
// take a higher peak current; it returns once the resistance rises above the
// threshold.
void CAxisManager::UpdatePeakCurrentBoost(CAxis& axis)
{
    const CMotorParameters& motor = axis.GetMotorParameters();
    const std::uint8_t percent = motor.GetHcCont();
    if (percent == 0 || !IsDriveOperational()) {
        return;
    }
    const auto resistance = static_cast<std::int64_t>(axis.GetHwInterface().m_x23_resistance);
    const auto threshold = static_cast<std::int64_t>(motor.GetHcTempThresh());
    CCurrentRegulator& regulator = axis.GetControl().GetCurrentRegulator();
    std::uint8_t& boosted = regulator.PeakBoostFlag();
    if (resistance <= threshold - BOOST_HYSTERESIS && boosted == 0) {
        const std::int32_t peak = regulator.GetPeakCurrent();
        regulator.SavedPeakCurrent() = peak;
        const std::int32_t raised = std::min<std::int32_t>(peak + peak * percent / 100, regulator.GetMaximumCurrent());
        regulator.SetActivePeakCurrent(static_cast<std::int16_t>(raised));
        boosted = 1;
    } else if (resistance > threshold && boosted != 0) {
        regulator.SetActivePeakCurrent(static_cast<std::int16_t>(regulator.SavedPeakCurrent()));
        boosted = 0;
    }
}
