#include "CFpgaSynchCan.h"

#include "CFpgaGeneralPurposeDouble.h"

CFpgaSynchCan::CFpgaSynchCan(CFpgaGeneralPurposeDouble& fpga) : m_fpga(fpga)
{
    m_fpga.Write32(REG_SYNCH, m_value);
}
