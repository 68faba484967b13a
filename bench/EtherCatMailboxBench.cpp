// Sending one mailbox message of the EtherCAT slave: posting a 512-byte
// message into the send ring and writing it from there into the send
// mailbox, against the 256 plain 16-bit register writes the mailbox write
// itself needs. The last benchmark reports the ratio of the two in the same
// run.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>

#include "../fieldbus/ethercat/src/CEtherCatMailboxEoe.h"
#include "CFpgaFieldbusFake.h"
#include "CMessageQueue.h"
#include "RatioMain.h"

namespace {

constexpr int kMessages = 1000;
constexpr std::uint16_t kSendMailbox = 0x1C00;
constexpr std::uint16_t kSendMailboxLength = 512;

double g_send_ns = 0;
double g_writes_ns = 0;

void BM_PostAndWriteToSendMailbox(benchmark::State& state)
{
    CFpgaFieldbusFake esc;
    vrx::CMessageQueue queue(1, EtherCat::SSendRing::SLOTS);
    EtherCat::SSendRing ring(queue);
    EtherCat::CEtherCatMailboxEoe mailbox(esc);
    mailbox.SetSendRing(ring);
    EtherCat::SMailboxSettings::SSyncManager sm1;
    sm1.start = kSendMailbox;
    sm1.length = kSendMailboxLength;
    std::array<std::uint8_t, EtherCat::MAILBOX_SIZE> message{};
    message.fill(0x5A);
    message[0] = static_cast<std::uint8_t>(EtherCat::MAILBOX_MAX_DATA);
    message[1] = static_cast<std::uint8_t>(EtherCat::MAILBOX_MAX_DATA >> 8);

    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kMessages; ++i) {
            mailbox.Post(message.data());
            // The send-mailbox writer takes the message out of the ring.
            std::uint8_t index = 0;
            queue.Receive(&index, 0);
            mailbox.WriteToSendMailbox(sm1, ring.slots[index].data());
            ring.read_index = static_cast<std::uint8_t>((index + 1U) % EtherCat::SSendRing::SLOTS);
        }
        g_send_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PostAndWriteToSendMailbox);

void BM_PlainRegisterWrites(benchmark::State& state)
{
    CFpgaFieldbusFake esc;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kMessages; ++i) {
            for (std::uint32_t word = 0; word < kSendMailboxLength / 2U; ++word) {
                esc.Write16(kSendMailbox + 2U * word, static_cast<std::uint16_t>(0x5A5A + i));
            }
            benchmark::ClobberMemory();
        }
        g_writes_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PlainRegisterWrites);

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_send_ns);
    }
    state.counters["send_over_writes"] = g_writes_ns > 0 ? g_send_ns / g_writes_ns : 0.0;
}
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Ratio", "send_over_writes"})
