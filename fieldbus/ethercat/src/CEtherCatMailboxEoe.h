// The EoE mailbox: a mailbox with a frame buffer and the drive's TCP/IP
// object, and no protocol handling of its own in this build.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CEtherCatMailbox.h"

class CTcpIp;

namespace EtherCat {

class CEtherCatMailboxEoe : public CEtherCatMailbox
{
public:
    static constexpr std::size_t FRAME_SIZE = 1518;

    explicit CEtherCatMailboxEoe(CFpgaFieldbusDouble& registers) : CEtherCatMailbox(registers) {}

    void SetTcpIp(CTcpIp* tcp_ip) { m_tcp_ip = tcp_ip; }
    CTcpIp* GetTcpIp() const { return m_tcp_ip; }

private:
    CTcpIp* m_tcp_ip = nullptr;
};

}  // namespace EtherCat
