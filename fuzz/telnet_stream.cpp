// The telnet byte stream cut into command lines: the input is split into
// received chunks (the first byte of each gives its length), each handed to
// the service client, and the posted lines are taken from the queue after
// every chunk. The client's cancel flag is set, so a chunk of more lines
// than the pool's messages hold ends early instead of waiting for a service
// thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CMessageQueue.h"
#include "CMessageServiceObject.h"
#include "CNullCharBuf.h"
#include "CServiceClient.h"
#include "ServiceQueue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool pool = [] {
        CMessageServiceObject::CreatePool();
        return true;
    }();
    (void)pool;
    static vrx::CMessageQueue queue{ServiceQueue::ENTRY_SIZE, ServiceQueue::DEPTH};
    static std::atomic<bool> cancelled{true};
    CServiceClient client(queue, cancelled);
    CNullCharBuf reply;
    char previous = 0;
    std::size_t at = 0;
    while (at < size) {
        // Chunk lengths of 1 to 4096 bytes: one length byte times 16, plus one.
        const std::size_t wanted = static_cast<std::size_t>(data[at]) * 16 + 1;
        ++at;
        const std::size_t count = std::min(wanted, size - at);
        client.HandleReceivedData(ServiceQueue::SENDER_TELNET, reinterpret_cast<const char*>(data + at),
                                  static_cast<std::uint16_t>(count), reply, previous);
        at += count;
        while (queue.Count() > 0) {
            CMessageServiceObject* message = nullptr;
            queue.Receive(&message);
            if (message->m_length > CMessageServiceObject::MAX_TEXT_LENGTH + 1U) {
                __builtin_trap();
            }
            // Each packed line must read back as a plain line would.
            static CMessageServiceObject line{};
            std::size_t offset = 0;
            for (std::uint16_t left = message->m_line_count; left > 0; --left) {
                offset = message->ReadPacked(offset, left == 1, line);
                if (line.m_length > CMessageServiceObject::MAX_TEXT_LENGTH ||
                    std::strlen(line.m_text) > CMessageServiceObject::MAX_TEXT_LENGTH) {
                    __builtin_trap();
                }
            }
            if (message->m_line_count == 0 &&
                (message->m_length > CMessageServiceObject::MAX_TEXT_LENGTH ||
                 std::strlen(message->m_text) > CMessageServiceObject::MAX_TEXT_LENGTH)) {
                __builtin_trap();
            }
            CMessageServiceObject::Free(message);
        }
    }
    return 0;
}
