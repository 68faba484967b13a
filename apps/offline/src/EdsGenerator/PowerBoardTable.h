// The built-in description of every power board the offline host simulates: a
// header row ("File", "Name", "DataType", "ArraySize", "Units", then one column
// per power-board code) and one row per parameter, in file order.
#pragma once

#include "EdsGenerator/CParameterFile.h"

namespace EdsGenerator
{
// The one program-wide table; built on first use and never changed.
const CsvTable& PowerBoardTable();
} // namespace EdsGenerator
