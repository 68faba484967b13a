#include "Safety/CSafetyUartLinesReader.h"

#include "CDebugVariable.h"

namespace Safety {

CSafetyUartLinesReader::CSafetyUartLinesReader()
{
    CDebugVariable::Register(DEBUG_CLASS, "m_number_cycles_between_reads", &m_number_cycles_between_reads,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(DEBUG_CLASS, "m_number_consecutive_reads", &m_number_consecutive_reads,
                             CDebugVariable::TYPE_U32);
}

}  // namespace Safety
