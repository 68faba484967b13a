#include "CRequiredParametersManager.h"

#include "CCharBuf.h"
#include "CCommand.h"

namespace {

// Bit i of the masks stands for entry i.
constexpr const char* REQUIRED_KEYWORDS[] = {
    "AXIS#.MOTOR.IPEAK",     "AXIS#.MOTOR.ICONT",    "AXIS#.MOTOR.VMAX",     "AXIS#.MOTOR.POLES",
    "AXIS#.MOTOR.PHASE",     "AXIS#.MOTOR.TYPE",     "AXIS#.MOTOR.LDLL",     "AXIS#.MOTOR.LQLL",
    "AXIS#.MOTOR.KE",        "AXIS#.MOTOR.IMTR",     "AXIS#.MOTOR.IMID",     "AXIS#.MOTOR.VOLTRATED",
    "AXIS#.MOTOR.VRATED",    "AXIS#.MOTOR.LISAT",    "AXIS#.MOTOR.PHSADVK1", "AXIS#.MOTOR.PHSADVK2",
    "AXIS#.MOTOR.IDMAX",     "AXIS#.MOTOR.PITCH",    "AXIS#.MOTOR.VOLTMAX"};

}  // namespace

EStatus CRequiredParametersManager::PrintRequiredList(CCharBuf& out, std::uint16_t axis) const
{
    if (m_supported == 0) {
        out << "No parameters required";
        return STATUS_SUCCESS;
    }
    std::uint32_t bit = 1;
    for (const char* pattern : REQUIRED_KEYWORDS) {
        if ((m_supported & bit) != 0) {
            out << CCommand::ExpandName(pattern, axis) << " "
                << ((m_unconfigured & bit) != 0 ? "unconfigured\r\n" : "configured\r\n");
        }
        bit <<= 1;
    }
    return STATUS_SUCCESS;
}
