// The list of model strings the offline host offers as supported drives; the
// first one is the default model.
#pragma once

#include <string>
#include <vector>

// Every combination of the supported values, in a fixed order; each decodes.
std::vector<std::string> BuildModelStringList();
