// The texts of the drive's four built-in block models, generated when the
// program starts: the action-table and sequencer models as classic text
// models, and the two factory loop models as model packages.
#pragma once

#include <cstdint>
#include <string>

namespace BuiltInModels {

// 32 action rows of source, condition and task, for slot 0 or 9.
std::string ActionModelText(const std::string& file_name, std::uint8_t slot);
// The loop model of axis 1 or 2 (slot 1 or 2).
std::string LoopModelText(std::uint8_t axis);

}  // namespace BuiltInModels
