#include "Safety/CSafetyUartLinesReader.h"

#include "AssertException.h"
#include "CDebugVariable.h"
#include "Log.h"
#include "Safety/CSafetyThread.h"

namespace Safety {

CSafetyUartLinesReader::CSafetyUartLinesReader()
{
    CDebugVariable::Register(DEBUG_CLASS, "m_number_cycles_between_reads", &m_number_cycles_between_reads,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(DEBUG_CLASS, "m_number_consecutive_reads", &m_number_consecutive_reads,
                             CDebugVariable::TYPE_U32);
}

void CSafetyUartLinesReader::Bind(CSafetyThread* thread)
{
    VRX_ASSERT_AT(thread != nullptr, SOURCE_PATH, 25);
    m_thread = thread;
}

void CSafetyUartLinesReader::CountCycle()
{
    if (m_thread == nullptr || m_enabled == 0 || !Log::IsEnabled(Log::SafetyDevice)) {
        return;
    }
    if (++m_cycle_count >= m_number_cycles_between_reads) {
        m_cycle_count = 0;
        (void)m_thread->SendReadLogJob();
    }
}

}  // namespace Safety
