// The FoE mailbox: file downloads from the master (firmware packages and
// parameter files) and the FoE error message that reports a failed one.
#pragma once

#include <cstdint>
#include <string>

#include "CEtherCatMailbox.h"
#include "CFoeHandleFirmwareFile.h"
#include "CFoeRequestHandler.h"

namespace EtherCat {

class CEtherCatMailboxFoe : public CEtherCatMailbox
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/ethercat/src/CEtherCatMailboxFoe";
    static constexpr std::uint8_t OPCODE_ERROR = 5;
    // Error header (6-byte mailbox header, opcode, reserved, code) and the
    // text's terminating zero.
    static constexpr std::size_t ERROR_OVERHEAD = 13;
    static constexpr std::size_t MAX_ERROR_TEXT = MAILBOX_SIZE - ERROR_OVERHEAD;

    CEtherCatMailboxFoe(CFpgaFieldbusDouble& registers, SMailboxBuffers& buffers, CImageLoader* loader);

    // Builds the FoE error message in the build buffer and posts it; a text
    // longer than a mailbox holds is cut.
    void SendError(std::uint32_t code, const std::string& text);

    CFoeRequestHandler& GetRequestHandler() { return m_request_handler; }
    CFoeHandleFirmwareFile& GetFirmwareHandler() { return m_firmware_handler; }

private:
    SMailboxBuffers& m_buffers;
    CFoeRequestHandler m_request_handler;
    CFoeHandleFirmwareFile m_firmware_handler;
};

}  // namespace EtherCat
