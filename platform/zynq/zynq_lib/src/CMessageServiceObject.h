// The pooled message that carries one command line to the service thread,
// and the one global pool of 32 of them. A sender takes a message, fills it
// with Set and sends its pointer; the receiver gives it back with Free.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

class CCharBuf;
class CMemoryPool;

// Work that a channel hands to the service thread in the order of its lines
// (a message with the notice sender carries it instead of a line). The
// notice's owner keeps the message; the service thread never frees it.
class IServiceNotice
{
public:
    // Runs on service_thread.
    virtual void OnServiceNotice() = 0;

protected:
    ~IServiceNotice() = default;
};

class CMessageServiceObject
{
public:
    static constexpr std::size_t MAX_TEXT_LENGTH = 2048;
    static constexpr std::uint16_t POOL_SIZE = 32;

    // Creates the message pool; asserts when one exists already.
    static void CreatePool();
    // Destroys the message pool (reporting messages not given back) and
    // empties the global pointer. Nothing when no pool exists.
    static void DestroyPool();
    // The message pool, or null while none exists.
    static CMemoryPool* GetPool();

    // A free message, or null when all are in flight; asserts without a pool.
    static CMessageServiceObject* Allocate();
    // Up to `most` free messages into `messages` at once, logging nothing;
    // returns how many. Asserts without a pool.
    static std::uint16_t AllocateMany(CMessageServiceObject** messages, std::uint16_t most);
    // A free message; waits while all are in flight, then goes on once a
    // quarter of the pool is free again (a sender of many lines does not wake
    // per line, yet is back before the service thread has run dry).
    // Null only once `cancelled` reads true (see WakeWaiters). Asserts
    // without a pool.
    static CMessageServiceObject* AllocateWaiting(const std::atomic<bool>& cancelled);
    // Makes every waiter of AllocateWaiting check its cancel flag.
    static void WakeWaiters();
    // Gives a message back to the pool; asserts without a pool.
    static void Free(CMessageServiceObject* message);
    // Gives `count` messages back at once; asserts without a pool.
    static void FreeMany(CMessageServiceObject* const* messages, std::uint16_t count);

    // Fills every field the receiver reads; the text is cut at 2048
    // characters and at its first NUL. Returns this message.
    CMessageServiceObject* Set(const char* text, std::uint8_t channel, std::size_t length, CCharBuf* reply_buffer,
                               bool more_follows);

    char m_text[MAX_TEXT_LENGTH + 1];
    std::uint8_t m_channel;
    std::uint16_t m_length;
    std::uint8_t m_more_follows;
    CCharBuf* m_reply_buffer;
    // Set only on notice messages; Set clears it.
    IServiceNotice* m_notice;
    std::uint8_t m_channel_data[16];
};
