// The pooled message that carries command lines to the service thread, and
// the one global pool of 32 of them. A sender takes a message, fills it with
// Set (one line) or with packed lines, and sends its pointer; the receiver
// gives it back with Free.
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

    // Several short lines of one sender may share a message, so that a burst
    // of lines is one hand-off and not one per line. Such a packed message
    // holds in m_text one record per line: the line's length in two bytes
    // (low byte first), then its bytes. m_line_count is the number of lines
    // (0 for a message that Set filled), m_length the bytes of all records,
    // and m_more_follows belongs to the last line; each earlier line is
    // followed by the next.
    // Makes this a packed message of one line (length counted as for Set);
    // false, and nothing changed, when the line's record does not fit.
    bool StartPacked(const char* text, std::uint16_t length, std::uint8_t channel, CCharBuf* reply_buffer,
                     bool more_follows);
    // Adds a line behind the packed ones; false, nothing changed, when it
    // does not fit.
    bool AppendPacked(const char* text, std::uint16_t length, bool more_follows);
    // A packed message of one line becomes the message Set would have made.
    void UnpackSingle();
    // Fills `line` with the packed line whose record starts at `offset`, as
    // Set would have made its own message, and returns the offset of the
    // next record. `last` marks the message's last line, which takes the
    // message's more-follows flag.
    std::size_t ReadPacked(std::size_t offset, bool last, CMessageServiceObject& line) const;

    char m_text[MAX_TEXT_LENGTH + 1];
    std::uint8_t m_channel;
    std::uint16_t m_length;
    std::uint8_t m_more_follows;
    CCharBuf* m_reply_buffer;
    // Set only on notice messages; Set clears it.
    IServiceNotice* m_notice;
    // Set only on packed messages; Set clears it.
    std::uint16_t m_line_count;
    std::uint8_t m_channel_data[16];
};
