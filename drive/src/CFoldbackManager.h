// The current foldback of one axis: the power-stage model and the motor
// model, the warning threshold and the user and effective fault thresholds
// (fold currents in counts), and the foldback keywords.
#pragma once

#include <cstdint>

#include "CDriveFoldback.h"
#include "CHwInterface.h"
#include "CMotorFoldback.h"
#include "EStatus.h"

class CCommandList;

class CFoldbackManager
{
public:
    CFoldbackManager(std::uint16_t axis_id, FlashDataStorage* storage);

    // The eight foldback keywords (instance = axis id). Runs at start-up on main.
    void RegisterCommands(CCommandList& list);

    // Fold-current thresholds; both answer status 0 (the keyword limits do
    // the range check).
    EStatus SetWarningThreshold(std::int32_t threshold);
    EStatus SetFaultThreshold(std::int32_t threshold);
    // The regulator's peak-current change: F = min(P, peak, U), warning levels follow.
    void ApplyPeakCurrent(std::int32_t peak);

    // The smaller peak of the two models.
    std::int32_t GetSmallerPeak() const;

    CDriveFoldback& GetDriveFoldback() { return m_drive; }
    const CDriveFoldback& GetDriveFoldback() const { return m_drive; }
    CMotorFoldback& GetMotorFoldback() { return m_motor; }
    const CMotorFoldback& GetMotorFoldback() const { return m_motor; }
    std::int32_t GetFoldCurrent() const { return m_fold_current; }
    std::int32_t GetWarningThreshold() const { return m_warning_threshold; }
    std::int32_t GetUserFaultThreshold() const { return m_user_fault_threshold; }
    std::int32_t GetFaultThreshold() const { return m_fault_threshold; }

private:
    // Both models' fault level := F, warning level := max(F, min(W, P)).
    void ApplyLevels();

    CDriveFoldback m_drive;
    CMotorFoldback m_motor;
    std::uint16_t m_axis_id;
    std::int32_t m_fold_current = CHwInterface::CURRENT_COMMAND_FULL_SCALE;
    std::int32_t m_warning_threshold = 0;
    std::int32_t m_user_fault_threshold = 0;
    std::int32_t m_fault_threshold = 0;
};
