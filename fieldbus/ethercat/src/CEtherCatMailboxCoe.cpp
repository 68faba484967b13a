#include "CEtherCatMailboxCoe.h"

#include "CCanOpenStack.h"
#include "CDebugVariable.h"
#include "CEtherCat.h"
#include "CmdStatus.h"
#include "Log.h"
#include "SdoResultCodes.h"

namespace EtherCat {

namespace {
constexpr std::uint16_t ABORT_LENGTH = 10;
constexpr std::uint16_t COE_SDO_REQUEST = 0x2000;
constexpr std::uint8_t SDO_ABORT = 0x80;
}  // namespace

CEtherCatMailboxCoe::CEtherCatMailboxCoe(CFpgaFieldbusDouble& registers, vrx::CSemaphore& response_signal,
                                         SMailboxBuffers& buffers)
    : CEtherCatMailbox(registers),
      m_sdo_response_timer(this),
      m_ascii(registers, response_signal),
      m_buffers(buffers)
{
    CDebugVariable::Register(CEtherCat::CLASS_TEXT, "m_canstack_processing_can_sdo", &m_canstack_processing_can_sdo,
                             CDebugVariable::TYPE_U8);
}

CEtherCatMailboxCoe::~CEtherCatMailboxCoe() = default;

void CEtherCatMailboxCoe::SetSendRing(SSendRing& ring)
{
    CEtherCatMailbox::SetSendRing(ring);
    m_ascii.SetSendRing(ring);
}

void CEtherCatMailboxCoe::SetStack(CCanOpenStack& stack)
{
    m_stack = &stack;
    m_dictionary = &stack.GetObjectDictionary();
}

void CEtherCatMailboxCoe::OnSdoTimeout()
{
    std::uint8_t* abort = m_buffers.build.data();
    const std::uint8_t* request = m_buffers.receive.data();
    WriteMailboxHeader(abort, ABORT_LENGTH, MAILBOX_TYPE_COE);
    Put16(abort + 6, COE_SDO_REQUEST);
    abort[8] = SDO_ABORT;
    abort[9] = request[9];
    abort[10] = request[10];
    abort[11] = request[11];
    const std::uint32_t code = SdoAbortCodeFromResult(SdoResultFromStatus(CmdStatus::Timeout));
    Put32(abort + 12, code);

    const auto index = static_cast<unsigned>(abort[9] | (abort[10] << 8));
    VRX_LOG(SOURCE_PATH, Log::Fieldbus, Log::Info, "SDO Abort: x%04X:%02X AbortCode:x%04X", index,
            static_cast<unsigned>(abort[11]), static_cast<unsigned>(code));
    if (m_stack != nullptr) {
        m_stack->GetSdoLog().LogResponse(abort + 8, SDO_FRAME_LENGTH);
        ++m_stack->m_sdo_abort_count;
        ++m_stack->m_transmit_count;
    }
    Post(abort);

    m_canstack_processing_can_sdo = 0;
    m_sdo_response_timer.Stop();
    m_request.fill(0);
}

}  // namespace EtherCat
