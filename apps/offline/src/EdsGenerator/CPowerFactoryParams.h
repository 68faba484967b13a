// The power board's factory description ("PwrFactoryParams" rows of the
// power-board table, the simulated board's column).
#pragma once

#include "EdsGenerator/CParameterFile.h"

namespace EdsGenerator
{
class CPowerFactoryParams : public CParameterFile
{
public:
    static constexpr const char* kSetName = "PwrFactoryParams";

    CPowerFactoryParams(const CModelNumber& model, const CsvTable& table);

    std::uint8_t SetKind() const override { return 1; }
    bool IsUnitSpecific(const CParameter& parameter) const override;
};
} // namespace EdsGenerator
