#include "CEtherCatMailboxCoeAscii.h"

#include "CDebugVariable.h"
#include "CEtherCat.h"
#include "CSemaphore.h"

namespace EtherCat {

CEtherCatMailboxCoeAscii::CEtherCatMailboxCoeAscii(CFpgaFieldbusDouble& registers,
                                                   vrx::CSemaphore& response_signal)
    : CEtherCatMailbox(registers), m_response_signal(response_signal)
{
    const char* const name = CEtherCat::CLASS_TEXT;
    CDebugVariable::Register(name, "m_u32_ascii_runtime", &m_u32_ascii_runtime, CDebugVariable::TYPE_U32);
    CDebugVariable::Register(name, "m_ascii_cmdsdo_starttime", &m_ascii_cmdsdo_starttime,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(name, "m_ascii_cmdsdo_processtime", &m_ascii_cmdsdo_processtime,
                             CDebugVariable::TYPE_U32);
    CDebugVariable::Register(name, "m_drive_processing_ascii_sdo", &m_drive_processing_ascii_sdo,
                             CDebugVariable::TYPE_U8);
    CDebugVariable::Register(name, "m_ascii_sdo_response_timeout_ms", &m_ascii_sdo_response_timeout_ms,
                             CDebugVariable::TYPE_U16);
}

void CEtherCatMailboxCoeAscii::CountDownResponseTimeout()
{
    if (m_drive_processing_ascii_sdo == 0 || m_ascii_sdo_response_timeout_ms == 0) {
        return;
    }
    --m_ascii_sdo_response_timeout_ms;
    if (m_ascii_sdo_response_timeout_ms == 0) {
        m_response_signal.Post();
    }
}

}  // namespace EtherCat
