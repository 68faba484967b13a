#include "CEtherCatMailbox.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "AssertException.h"
#include "CFpgaFieldbusDouble.h"
#include "Log.h"

namespace EtherCat {

namespace {
constexpr const char* TEXT_QUEUE_FULL = "Mailbox queue full. Message dropped. (Num Messages: %d)";
constexpr const char* TEXT_POST_FAILED = "Failed posting message";
constexpr std::uint8_t COUNTER_BITS = 0x70;
}  // namespace

vrx::CMutex CEtherCatMailbox::s_mutex;

void Put16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value)
{
    Put16(at, static_cast<std::uint16_t>(value));
    Put16(at + 2, static_cast<std::uint16_t>(value >> 16));
}

void WriteMailboxHeader(std::uint8_t* message, std::uint16_t length, std::uint8_t type)
{
    Put16(message, length);
    Put16(message + 2, 0);
    message[4] = 0;
    message[5] = static_cast<std::uint8_t>((message[5] & COUNTER_BITS) | (type & 0x0F));
}

void CEtherCatMailbox::Post(const std::uint8_t* message)
{
    vrx::CMutexLock lock(s_mutex);
    if (m_send_ring == nullptr) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_POST_FAILED);
        return;
    }
    SSendRing& ring = *m_send_ring;
    if ((ring.write_index + 1U) % SSendRing::SLOTS == ring.read_index) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Debug, TEXT_QUEUE_FULL, static_cast<int>(ring.queue.Count()));
        return;
    }
    const std::size_t size = MailboxLength(message) + MAILBOX_HEADER_SIZE;
    VRX_ASSERT_AT(size <= MAILBOX_SIZE, SOURCE_PATH, __LINE__);
    std::copy_n(message, size, ring.slots[ring.write_index].begin());
    const std::uint8_t index = ring.write_index;
    if (!ring.queue.Send(&index, 0)) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, TEXT_POST_FAILED);
        return;
    }
    ring.write_index = static_cast<std::uint8_t>((ring.write_index + 1U) % SSendRing::SLOTS);
    ++m_posted_count;
    m_posted_maximum = std::max(m_posted_maximum, m_posted_count);
}

void CEtherCatMailbox::WriteToSendMailbox(const SMailboxSettings::SSyncManager& sm1, const std::uint8_t* message)
{
    if (sm1.start == 0) {
        return;
    }
    // Header and data rounded up to whole words, within the message buffer
    // and the SM1 buffer.
    const std::size_t message_words =
        std::min<std::size_t>((MailboxLength(message) + MAILBOX_HEADER_SIZE + 1U) / 2U, MAILBOX_SIZE / 2U);
    const std::size_t words = std::min<std::size_t>(message_words, sm1.length / 2U);
    // The message is little-endian: on a little-endian host its words are
    // taken as they lie, in one copy.
    std::array<std::uint16_t, MAILBOX_SIZE / 2U> values;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(values.data(), message, 2U * words);
    } else {
        for (std::size_t i = 0; i < words; ++i) {
            values[i] = static_cast<std::uint16_t>(message[2U * i] | (message[2U * i + 1U] << 8));
        }
    }
    for (std::size_t i = 0; i < words; ++i) {
        m_registers.Write16(static_cast<std::uint32_t>(sm1.start + 2U * i), values[i]);
    }
    if (sm1.length >= 2U && 2U * words < sm1.length) {
        m_registers.Write16(static_cast<std::uint32_t>(sm1.start + sm1.length - 2U), 0x0000);
    }
}

}  // namespace EtherCat
