#include "CTcpStreambuf.h"

#include "CTcpClient.h"

namespace offline {

CTcpStreambuf::int_type CTcpStreambuf::underflow()
{
    // A failing receive surfaces as an exception, which the stream turns into
    // a failed state: the prompt loop then ends as at the end of input.
    if (m_client.recv(m_current) != 1) {
        return traits_type::eof();
    }
    setg(&m_current, &m_current, &m_current + 1);
    return traits_type::to_int_type(m_current);
}

CTcpStreambuf::int_type CTcpStreambuf::overflow(int_type ch)
{
    if (traits_type::eq_int_type(ch, traits_type::eof())) {
        return traits_type::not_eof(ch);
    }
    const char c = traits_type::to_char_type(ch);
    if (c == '\n') {
        m_client.send('\r');
    }
    m_client.send(c);
    return ch;
}

}  // namespace offline
