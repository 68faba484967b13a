// The power board's updateable description ("PwrUpdateableParams" rows of the
// power-board table, the simulated board's column).
#pragma once

#include "EdsGenerator/CParameterFile.h"

namespace EdsGenerator
{
class CPowerUpdateableParams : public CParameterFile
{
public:
    static constexpr const char* kSetName = "PwrUpdateableParams";

    CPowerUpdateableParams(const CModelNumber& model, const CsvTable& table);

    std::uint8_t SetKind() const override { return 2; }
    bool IsUnitSpecific(const CParameter&) const override { return false; }
};
} // namespace EdsGenerator
