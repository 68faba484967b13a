#include "CEtherCatMailboxFoe.h"

#include <algorithm>

#include "Log.h"

namespace EtherCat {

CEtherCatMailboxFoe::CEtherCatMailboxFoe(CFpgaFieldbusDouble& registers, SMailboxBuffers& buffers,
                                         CImageLoader* loader)
    : CEtherCatMailbox(registers),
      m_buffers(buffers),
      m_request_handler(*this, loader),
      m_firmware_handler(loader)
{
}

void CEtherCatMailboxFoe::SendError(std::uint32_t code, const std::string& text)
{
    const std::size_t length = std::min(text.size(), MAX_ERROR_TEXT);
    std::uint8_t* message = m_buffers.build.data();
    std::fill_n(message, ERROR_OVERHEAD + length, std::uint8_t{0});
    WriteMailboxHeader(message, static_cast<std::uint16_t>(7U + length), MAILBOX_TYPE_FOE);
    message[6] = OPCODE_ERROR;
    message[7] = 0;
    Put32(message + 8, code);
    std::copy_n(text.begin(), length, message + 12);
    VRX_LOG(SOURCE_PATH, Log::Fieldbus, Log::Info, "FoE Request has error with code: %d", static_cast<int>(code));
    Post(message);
}

}  // namespace EtherCat
