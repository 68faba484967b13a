// Stream buffer over the accepted connection: one byte per receive, one byte
// per send, and every line feed sent as CR LF.
#pragma once

#include <streambuf>

class CTcpClient;

namespace offline {

class CTcpStreambuf : public std::streambuf
{
public:
    explicit CTcpStreambuf(CTcpClient& client) : m_client(client) {}

protected:
    int_type underflow() override;
    int_type overflow(int_type ch) override;

private:
    CTcpClient& m_client;
    char m_current = 0;
};

}  // namespace offline
