// The CANopen stack's hot paths, each against its baseline in the same run:
// one expedited SDO upload of a keyword-bound UNSIGNED32 object (the request
// posted into the receive ring, the core's cycle, the SDO background step
// that reads the keyword, the response kept for the mailbox) against the
// dictionary lookup and the object's read alone; and an 8-byte TPDO of four
// mapped UNSIGNED16 values built through the core's mapping slots and handed
// to transmission, against a memcpy of the same 8 bytes. The last
// benchmark reports both ratios.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "CCanOpenStack.h"
#include "CHwInterface.h"
#include "CObjectDictionary.h"
#include "CObjectT.h"
#include "CSafetySystem.h"
#include "CanCore.h"
#include "CanCoreInternal.h"
#include "RatioMain.h"

namespace {

constexpr int kRounds = 10000;
constexpr std::uint8_t kNode = 5;
constexpr std::uint16_t kKeywordObject = 0x2004;
constexpr std::uint16_t kTpdoCobId = 0x180 + kNode;
constexpr std::uint16_t kMappedFirst = 0x6041;
constexpr int kMapped = 4;

double g_upload_ns = 0;
double g_read_ns = 0;
double g_tpdo_ns = 0;
double g_memcpy_ns = 0;

// An UNSIGNED32 keyword that keeps its value in memory.
class CSdoBenchKeyword : public CCommand
{
public:
    CSdoBenchKeyword() : CCommand(900, "BENCH.U32", 1, ATT_INT32) {}
    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read: request.value = m_value; return STATUS_SUCCESS;
        case CmdOperation::Write: m_value = request.value; return STATUS_SUCCESS;
        default: return CmdStatus::InvalidData;
        }
    }

private:
    std::uint64_t m_value = 0x11223344;
};

template <typename T>
std::unique_ptr<CanOpen::CObjectT<T>> MakeSdoBenchValue(std::uint16_t index, std::uint8_t sub_index,
                                                        std::uint8_t access, std::uint8_t mapping, T initial)
{
    auto object = std::make_unique<CanOpen::CObjectT<T>>("object", index, sub_index, CanOpen::OBJECT_CODE_VAR, access,
                                                         mapping, CanOpen::CATEGORY_OPTIONAL, false, false);
    const T limits[2] = {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
    object->InitEntry(initial, limits);
    return object;
}

// A stack on the EtherCAT transport whose dictionary holds the PDO
// parameter and mapping objects the core needs, four TxPDO-mappable
// UNSIGNED16 values mapped into TPDO 1 and a keyword-bound UNSIGNED32
// object; the core initialised and Operational.
struct SSdoBenchStack
{
    SSdoBenchStack()
    {
        stack = std::make_unique<CCanOpenStack>(hw, "CEtherCAT", nullptr, 2, nullptr, nullptr, nullptr, nullptr,
                                                cycle_time, cycle_time_counter, &safety);
        stack->m_node_id = kNode;
        CanOpen::CObjectDictionary& dictionary = stack->GetObjectDictionary();
        std::vector<std::uint32_t> tpdo;
        for (int i = 0; i < kMapped; ++i) {
            const auto index = static_cast<std::uint16_t>(kMappedFirst + i);
            dictionary.Insert(MakeSdoBenchValue<std::uint16_t>(index, 0, CanOpen::ACCESS_READ_ONLY,
                                                               CanOpen::PDO_MAPPING_TX,
                                                               static_cast<std::uint16_t>(0x1111 * (i + 1))));
            tpdo.push_back(CanOpen::MakePdoMappingValue(index, 0, 16));
        }
        for (std::uint16_t n = 0; n < 4; ++n) {
            AddCommunication(dictionary, static_cast<std::uint16_t>(0x1400 + n),
                             n == 0 ? 0x200U + kNode : 0x80000000U + 0x100U * n + 0x200U + kNode);
            AddMapping(dictionary, static_cast<std::uint16_t>(0x1600 + n), {});
            AddCommunication(dictionary, static_cast<std::uint16_t>(0x1800 + n),
                             n == 0 ? 0x180U + kNode : 0x80000000U + 0x100U * n + 0x180U + kNode);
            AddMapping(dictionary, static_cast<std::uint16_t>(0x1A00 + n),
                       n == 0 ? tpdo : std::vector<std::uint32_t>{});
        }
        auto bound = std::make_unique<CanOpen::CObjectCommandT<std::uint32_t>>(
            "keyword", kKeywordObject, 0, CanOpen::OBJECT_CODE_VAR, CanOpen::ACCESS_READ_WRITE,
            CanOpen::PDO_MAPPING_NONE, CanOpen::CATEGORY_OPTIONAL, false, false, keyword, 0, 0);
        const std::uint32_t limits[2] = {0, 0xFFFFFFFFU};
        bound->InitEntry(0, limits);
        dictionary.Insert(std::move(bound));
        initialised = CanCoreInit() == 0;
        CanCoreSetNmtState(NodeOperational);
        initialised = initialised && CanCoreGetNmtState() == NodeOperational;
    }

    static void AddCommunication(CanOpen::CObjectDictionary& dictionary, std::uint16_t index, std::uint32_t cob_id)
    {
        auto header = std::make_unique<CanOpen::CObjectNumElements>(
            "PDO parameter", CanOpen::CObjectNumElements::SUB_INDEX_0_NAME, index, CanOpen::OBJECT_CODE_RECORD,
            CanOpen::ACCESS_READ_ONLY);
        header->InitEntry(0);
        CanOpen::CObjectNumElements& kept = *header;
        dictionary.Insert(std::move(header));
        AddSub<std::uint32_t>(dictionary, kept, 1, cob_id);
        AddSub<std::uint8_t>(dictionary, kept, 2, 0xFF);
        AddSub<std::uint16_t>(dictionary, kept, 3, 0);
        AddSub<std::uint8_t>(dictionary, kept, 4, 0);
        AddSub<std::uint16_t>(dictionary, kept, 5, 0);
    }

    static void AddMapping(CanOpen::CObjectDictionary& dictionary, std::uint16_t index,
                           const std::vector<std::uint32_t>& entries)
    {
        auto header = std::make_unique<CanOpen::CObjectNumElements>(
            "PDO mapping", CanOpen::CObjectNumElements::SUB_INDEX_0_NAME, index, CanOpen::OBJECT_CODE_ARRAY,
            CanOpen::ACCESS_READ_WRITE);
        const std::uint8_t limits[2] = {0, 8};
        header->InitEntry(0, limits);
        CanOpen::CObjectNumElements& kept = *header;
        dictionary.Insert(std::move(header));
        for (std::uint8_t sub = 1; sub <= 8; ++sub) {
            AddSub<std::uint32_t>(dictionary, kept, sub, sub <= entries.size() ? entries[sub - 1] : 0);
        }
        kept.m_entry.values[0] = static_cast<std::uint8_t>(entries.size());
    }

    template <typename T>
    static void AddSub(CanOpen::CObjectDictionary& dictionary, CanOpen::CObjectNumElements& header,
                       std::uint8_t sub_index, T initial)
    {
        auto object = MakeSdoBenchValue<T>(header.m_index, sub_index, CanOpen::ACCESS_READ_WRITE,
                                           CanOpen::PDO_MAPPING_NONE, initial);
        header.AddSubIndex(*object, sub_index);
        dictionary.Insert(std::move(object));
    }

    CHwInterface hw;
    std::uint32_t cycle_time = 32;
    std::uint32_t cycle_time_counter = 0;
    std::unique_ptr<Safety::CSafetySystem> safety;
    CSdoBenchKeyword keyword;
    std::unique_ptr<CCanOpenStack> stack;
    bool initialised = false;
};

void BM_ExpeditedUploadOfKeywordObject(benchmark::State& state)
{
    SSdoBenchStack bench;
    if (!bench.initialised) {
        state.SkipWithError("the core did not initialise");
        return;
    }
    const std::uint8_t request[8] = {0x40, static_cast<std::uint8_t>(kKeywordObject),
                                     static_cast<std::uint8_t>(kKeywordObject >> 8), 0x00};
    std::int64_t answered = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            bench.stack->PostCanFrame(0x600 + kNode, request, 8);
            CanCoreProcess();
            bench.stack->SdoBackgroundStep();
            answered += bench.stack->m_last_sdo_response[0] == 0x43 ? 1 : 0;
            bench.stack->m_response_ready = 0;
        }
        g_upload_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    if (answered != state.iterations() * kRounds) {
        state.SkipWithError("an upload was not answered with an expedited response");
    }
    state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(BM_ExpeditedUploadOfKeywordObject);

void BM_FindAndReadValue(benchmark::State& state)
{
    SSdoBenchStack bench;
    CanOpen::CObjectDictionary& dictionary = bench.stack->GetObjectDictionary();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            std::int64_t value = 0;
            CanOpen::CObject* object = dictionary.Find(kKeywordObject, 0);
            benchmark::DoNotOptimize(object->ReadValue(value));
            benchmark::DoNotOptimize(value);
        }
        g_read_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(BM_FindAndReadValue);

void BM_TpdoOfFourMappedValues(benchmark::State& state)
{
    SSdoBenchStack bench;
    if (!bench.initialised) {
        state.SkipWithError("the core did not initialise");
        return;
    }
    // A remote request for TPDO 1, answered with the values the four
    // mapping slots point to.
    CanCoreInternal::g_core.frame_cob_id = kTpdoCobId;
    const std::int64_t before = bench.stack->m_transmit_count;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            CanCoreInternal::AnswerTpdoRequest();
        }
        g_tpdo_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    if (static_cast<std::int64_t>(bench.stack->m_transmit_count) - before != state.iterations() * kRounds) {
        state.SkipWithError("a TPDO was not handed to transmission");
    }
    state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(BM_TpdoOfFourMappedValues);

void BM_MemcpyOfEightBytes(benchmark::State& state)
{
    std::array<std::uint8_t, 8> source{0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44};
    std::array<std::uint8_t, 8> frame{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kRounds; ++i) {
            benchmark::DoNotOptimize(source.data());
            std::memcpy(frame.data(), source.data(), frame.size());
            benchmark::DoNotOptimize(frame.data());
            benchmark::ClobberMemory();
        }
        g_memcpy_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * kRounds);
}
BENCHMARK(BM_MemcpyOfEightBytes);

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_upload_ns);
    }
    state.counters["upload_over_read"] = g_read_ns > 0 ? g_upload_ns / g_read_ns : 0.0;
    state.counters["tpdo_over_memcpy"] = g_memcpy_ns > 0 ? g_tpdo_ns / g_memcpy_ns : 0.0;
}
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Ratio", "upload_over_read"}, {"BM_Ratio", "tpdo_over_memcpy"})
