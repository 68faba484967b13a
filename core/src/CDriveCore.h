// The two-axis drive. For now it carries no axis components: its drive
// operations do what is true for a drive without axes, so that the drive can
// be created, started and stopped. Always create it on the heap.
#pragma once

#include "CCore.h"

class CDriveCore : public CCore
{
public:
    CDriveCore();
    ~CDriveCore() override;

    void BuildSystemObjects() override;
    EStatus ClearFaults(std::uint16_t requester) override;
    void SetDriveFault() override;
    void SetSimulationMode(bool on) override;
    void WriteCurrentLoopTables() override;
    void SetUpCurrentScaling() override;
    void MarkInitializationFailed() override;
    void UpdateMonitoring() override;
    void UpdateLineUpNode() override;
    void UpdateMotion() override;
    void UpdateFaultsAndStatus() override;
};
