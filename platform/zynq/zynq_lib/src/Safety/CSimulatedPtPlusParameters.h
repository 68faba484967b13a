// The default parameter set of the simulated pass-through-plus module: its
// identity with SafeID 170, the validation log and the per-axis
// safety-over-EtherCAT values.
#pragma once

#include "Safety/CSimulatedModuleParameters.h"

class CSimulatedPtPlusParameters : public CSimulatedModuleParameters
{
public:
    CSimulatedPtPlusParameters();
};
