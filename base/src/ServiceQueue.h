// Shape of the drive's service message queue: each entry is the address of a
// pooled CMessageServiceObject, so the entry size is that of a pointer.
#pragma once

#include <cstdint>

class CMessageServiceObject;

namespace ServiceQueue {

inline constexpr std::uint32_t ENTRY_SIZE = sizeof(CMessageServiceObject*);
inline constexpr std::uint32_t DEPTH = 32;

// Senders of the messages as the service thread tells them apart.
inline constexpr std::uint8_t SENDER_TELNET = 0;
inline constexpr std::uint8_t SENDER_FIELDBUS_ASCII = 1;
inline constexpr std::uint8_t SENDER_END_REQUEST = 6;
inline constexpr std::uint8_t SENDER_LONG_TIMEOUT = 8;
inline constexpr std::uint8_t SENDER_TELNET6 = 9;

}  // namespace ServiceQueue
