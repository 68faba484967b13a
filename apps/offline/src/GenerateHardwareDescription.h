// Writes the simulated drive's hardware description into the simulated
// hardware during "start": the three description files (control-board
// factory, power-board factory and updateable) into flash, and the
// identification blocks of the control-board and power-board FPGAs into their
// register spaces.
#pragma once

#include <string>

class CHwInterface;
class CModelNumber;

namespace EdsGenerator
{
class CParameterFile;
}

namespace offline
{
// Every failure throws std::runtime_error; steps already done stay done.
void GenerateHardwareDescription(CHwInterface& hw, const CModelNumber& model);

// Writes one set to one of "ParamCtrlFactory", "ParamPowerFactory" and
// "ParamPowerUpdateable"; any other name throws "Unrecognized file name " +
// name. A record that the writer refuses is left out.
void WriteParameterSet(CHwInterface& hw, const EdsGenerator::CParameterFile& set, const std::string& file_name);

// The identification image of the control-board FPGA for the model's
// fieldbus letter, and that of the power-board FPGA, as text of two-digit
// hexadecimal bytes separated by blanks.
std::string ControlFpgaImageText(char fieldbus);
std::string PowerFpgaImageText();
} // namespace offline
