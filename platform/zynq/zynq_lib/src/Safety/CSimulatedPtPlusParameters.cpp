#include "Safety/CSimulatedPtPlusParameters.h"

CSimulatedPtPlusParameters::CSimulatedPtPlusParameters() : CSimulatedModuleParameters(170)
{
    AddValidationLog();
    AddFsoeAxisEntries();
}
