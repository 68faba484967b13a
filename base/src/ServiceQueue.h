// Shape of the drive's service message queue: each entry is the address of a
// pooled CMessageServiceObject, so the entry size is that of a pointer.
#pragma once

#include <cstdint>

class CMessageServiceObject;

namespace ServiceQueue {

inline constexpr std::uint32_t ENTRY_SIZE = sizeof(CMessageServiceObject*);
// Room for every pooled message and for the messages that stand outside the
// pool (the end-of-connection notices of the two telnet servers and the
// ending request), so that a post never finds the queue full.
inline constexpr std::uint32_t POOLED_MESSAGES = 32;
inline constexpr std::uint32_t SPARE_MESSAGES = 3;
inline constexpr std::uint32_t DEPTH = POOLED_MESSAGES + SPARE_MESSAGES;

// Senders of the messages as the service thread tells them apart.
inline constexpr std::uint8_t SENDER_TELNET = 0;
inline constexpr std::uint8_t SENDER_FIELDBUS_ASCII = 1;
inline constexpr std::uint8_t SENDER_END_REQUEST = 6;
inline constexpr std::uint8_t SENDER_LONG_TIMEOUT = 8;
inline constexpr std::uint8_t SENDER_TELNET6 = 9;
// A message that carries an IServiceNotice instead of a line.
inline constexpr std::uint8_t SENDER_NOTICE = 10;

// The end of a keyword line as its sender types it: CR LF. The senders cut
// their byte streams into the lines the queue carries at this pair.
inline constexpr char CR = '\r';
inline constexpr char LF = '\n';

}  // namespace ServiceQueue
