#include "EdsGenerator/CPowerUpdateableParams.h"

namespace EdsGenerator
{
CPowerUpdateableParams::CPowerUpdateableParams(const CModelNumber& model, const CsvTable& table)
    : CParameterFile(kSetName, model, table)
{
}
} // namespace EdsGenerator
