// Error of a socket call of the offline host's TCP channel: the context text,
// a blank and the Winsock-style error number.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace offline {

class CTcpException : public std::runtime_error
{
public:
    CTcpException(const std::string& context, std::int32_t error)
        : std::runtime_error(context + " " + std::to_string(error)), m_error(error) {}

    std::int32_t GetError() const { return m_error; }

private:
    std::int32_t m_error;
};

}  // namespace offline
