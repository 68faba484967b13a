// Base of the EtherCAT mailbox protocols (CoE, the keyword channel over CoE,
// FoE, EoE). Every answer goes into one send ring of the controller, under
// one mutex shared by all mailboxes; the ring's messages are written into the
// send mailbox (SyncManager 1) of the slave controller one at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "CMessageQueue.h"
#include "CMutex.h"

class CFpgaFieldbusDouble;

namespace EtherCat {

// Size of one mailbox message (6-byte header and data).
inline constexpr std::size_t MAILBOX_SIZE = 512;
inline constexpr std::size_t MAILBOX_HEADER_SIZE = 6;
inline constexpr std::size_t MAILBOX_MAX_DATA = MAILBOX_SIZE - MAILBOX_HEADER_SIZE;
// Mailbox types (bits 0-3 of header byte 5).
inline constexpr std::uint8_t MAILBOX_TYPE_COE = 3;
inline constexpr std::uint8_t MAILBOX_TYPE_FOE = 4;

// Start address and length of the mailbox SyncManagers as the master set
// them, each with a flag of the mailbox logic.
struct SMailboxSettings
{
    struct SSyncManager
    {
        std::uint16_t start = 0;
        std::uint16_t length = 0;
        std::uint8_t flag = 1;
    };
    SSyncManager sm0;
    SSyncManager sm1;
};

// The last request read from SM0, the buffer answers are built in, and a
// third section.
struct SMailboxBuffers
{
    std::array<std::uint8_t, MAILBOX_SIZE> receive{};
    std::array<std::uint8_t, MAILBOX_SIZE> build{};
    std::array<std::uint8_t, MAILBOX_SIZE> third{};
};

// Messages waiting for SM1: the queue carries the slot index of each posted
// message. Full when (write + 1) % 16 equals read, so it holds 15.
struct SSendRing
{
    static constexpr std::uint8_t SLOTS = 16;

    explicit SSendRing(vrx::CMessageQueue& indexes) : queue(indexes) {}

    vrx::CMessageQueue& queue;
    std::array<std::array<std::uint8_t, MAILBOX_SIZE>, SLOTS> slots{};
    std::uint8_t write_index = 0;
    std::uint8_t read_index = 0;
};

// Little-endian fields of a message.
inline std::uint16_t MailboxLength(const std::uint8_t* message)
{
    return static_cast<std::uint16_t>(message[0] | (message[1] << 8));
}
// Writes the 6-byte header: length, address 0, channel and priority 0, the
// type, and the counter bits that the buffer held before.
void WriteMailboxHeader(std::uint8_t* message, std::uint16_t length, std::uint8_t type);
void Put16(std::uint8_t* at, std::uint16_t value);
void Put32(std::uint8_t* at, std::uint32_t value);

class CEtherCatMailbox
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/ethercat/src/CEtherCatMailbox";

    explicit CEtherCatMailbox(CFpgaFieldbusDouble& registers) : m_registers(registers) {}
    virtual ~CEtherCatMailbox() = default;
    CEtherCatMailbox(const CEtherCatMailbox&) = delete;
    CEtherCatMailbox& operator=(const CEtherCatMailbox&) = delete;

    virtual void SetSendRing(SSendRing& ring) { m_send_ring = &ring; }

    // Queues one message (its length field first) for SM1. A full ring drops
    // it with a log line; a message of more than 506 data bytes is an
    // assertion, raised before anything is copied. Runs in the controller's
    // tick and in timer callbacks; the static mutex serialises all posts.
    void Post(const std::uint8_t* message);

    // Writes one message into the SM1 buffer: the header and the data in
    // whole words, never more than the SM1 length, then 0 into the buffer's
    // last word when the message did not reach it (that completes the
    // buffer). Nothing when the SM1 start address is 0.
    void WriteToSendMailbox(const SMailboxSettings::SSyncManager& sm1, const std::uint8_t* message);

    std::uint8_t GetPostedCount() const { return m_posted_count; }
    std::uint8_t GetPostedMaximum() const { return m_posted_maximum; }

protected:
    CFpgaFieldbusDouble& m_registers;
    SSendRing* m_send_ring = nullptr;

private:
    static vrx::CMutex s_mutex;

    std::uint8_t m_posted_count = 0;
    std::uint8_t m_posted_maximum = 0;
};

}  // namespace EtherCat
