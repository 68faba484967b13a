#include "CDriveCore.h"

CDriveCore::CDriveCore() = default;

CDriveCore::~CDriveCore() = default;

void CDriveCore::BuildSystemObjects()
{
    CCore::BuildSystemObjects();
}

// Without axes there is no fault to clear.
EStatus CDriveCore::ClearFaults(std::uint16_t /*requester*/)
{
    return STATUS_SUCCESS;
}

void CDriveCore::SetDriveFault() {}

void CDriveCore::SetSimulationMode(bool /*on*/) {}

// No axis, no current-loop table to write.
void CDriveCore::WriteCurrentLoopTables() {}

// No axis, no current scaling to set up.
void CDriveCore::SetUpCurrentScaling() {}

// No axis to mark.
void CDriveCore::MarkInitializationFailed() {}

void CDriveCore::UpdateMonitoring() {}

void CDriveCore::UpdateLineUpNode() {}

void CDriveCore::UpdateMotion() {}

void CDriveCore::UpdateFaultsAndStatus() {}
