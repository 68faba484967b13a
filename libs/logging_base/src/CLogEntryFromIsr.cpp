#include "CLogEntryFromIsr.h"

#include <cstdio>

namespace {

struct SIsrMessage
{
    const char* text;
    const char* file;
};

const SIsrMessage kIsrMessages[CLogEntryFromIsr::MESSAGE_COUNT] = {
    {"Action table: Fail to start the motion task", "CActionTask"},
    {"Action table: Fail to start homing", "CActionTask"},
    {"Action table: Fail to stop", "CActionTask"},
    {"Action table: Fail to start jogging", "CActionTask"},
    {"Action table: Fail to enable the axis", "CActionTask"},
    {"PLL: Off", "CEtherCat"},
    {"PLL: Distributed Clocks", "CEtherCat"},
    {"PLL: Non Distributed Clocks", "CEtherCat"},
    {"Priority not disinherited: TaskId", "platform"},
    {"Priority not disinherited: CurrentPriority", "platform"},
    {"Action table: Cannot start safe brake test", "CActionTask"},
    {"BrakeState", "CBrakeControl"},
    {"Remote Module: Can't use local variables for reading.", "CModuleMaster"},
    {"DMA transfer fault .", "CDmaDriver"},
    {"Thread watchdog fault set because timeout.", "CThreadWatchdog"},
    {"Thread watchdog stroked after timeout.", "CThreadWatchdog"},
    {"Thread watchdog crash because persistent fault.", "CThreadWatchdog"},
    {"Thread monitors crash because concurrent faults.", "CThreadMonitors"},
    {"FSoE stack transition from ProcessData to Reset.", "CSafeMotionMonitor"},
    {"FSoE stack transition from ProcessData to FailSafeData.", "CSafeMotionMonitor"},
    {"FSoE stack transition from ProcessData to Session.", "CSafeMotionMonitor"},
    {"Action table: Fail to disable axis", "CActionTask"},
    {"LOG_THREAD_XXX called by ISR", "CLogPublisher_thread"},
    {"AssertFault called inside an ISR", "AssertFault"},
    {"netX cyclic inputs transfer error", "CNetxDescriptorRing"},
    {"netX cyclic inputs transfer in progress", "CNetxDescriptorRing"},
    {"Smm_Log", "unknown"},
    {"Fsoe_log", "unknown"},
    {"Debug message 1", "Debug class"},
    {"Debug message 2", "Debug class"},
    {"Debug message 3", "Debug class"},
    {"Debug message 4", "Debug class"},
};

constexpr const char* kUnknown = "unknown";

}  // namespace

const char* CLogEntryFromIsr::MessageText(std::uint32_t number)
{
    return number < MESSAGE_COUNT ? kIsrMessages[number].text : kUnknown;
}

const char* CLogEntryFromIsr::MessageFile(std::uint32_t number)
{
    return number < MESSAGE_COUNT ? kIsrMessages[number].file : kUnknown;
}

const char* CLogEntryFromIsr::GetMessage() const
{
    thread_local char buffer[CLogEntry::TEXT_SIZE];
    if (m_has_value) {
        std::snprintf(buffer, sizeof(buffer), "%s (0x%llx)", MessageText(m_message_number),
                      static_cast<unsigned long long>(m_value));
        return buffer;
    }
    if (m_has_text) {
        std::snprintf(buffer, sizeof(buffer), "%s", m_text);
        return buffer;
    }
    return MessageText(m_message_number);
}

const char* CLogEntryFromIsr::GetPath() const
{
    return MessageFile(m_message_number);
}

void CLogEntryFromIsr::SetText(const char* text)
{
    std::size_t i = 0;
    if (text != nullptr) {
        for (; i + 1 < TEXT_SIZE && text[i] != '\0'; ++i) {
            m_text[i] = text[i];
        }
    }
    m_text[i] = '\0';
}
