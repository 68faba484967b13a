#include "EdsGenerator/CPowerFactoryParams.h"

#include "EdsGenerator/CParameter.h"

#include <array>

namespace EdsGenerator
{
CPowerFactoryParams::CPowerFactoryParams(const CModelNumber& model, const CsvTable& table)
    : CParameterFile(kSetName, model, table)
{
}

bool CPowerFactoryParams::IsUnitSpecific(const CParameter& parameter) const
{
    static constexpr std::array<const char*, 15> kNames{
        "BoardID",          "Revision",         "BoardSerialNumber", "BoardPartNumber",
        "BoardRevNumber",   "VBusCalibrationOffsetVolts",            "VBusCalibrationGainPct",
        "IuScale",          "IvScale",          "GateDriveDelayUH",  "GateDriveDelayVH",
        "GateDriveDelayWH", "GateDriveDelayUL", "GateDriveDelayVL",  "GateDriveDelayWL",
    };
    for (const char* name : kNames) {
        if (parameter.Name() == name) {
            return true;
        }
    }
    return false;
}
} // namespace EdsGenerator
