// The drive's monitor collection: besides a crash of one monitor, faults of
// two or more monitors in the same check also count as a crash.
#pragma once

#include "CThreadMonitorCollection.h"

class CWatchdogMonitors : public CThreadMonitorCollection
{
public:
    void Check() override;
};
