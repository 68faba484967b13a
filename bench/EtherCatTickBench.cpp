// One 16 kHz tick of the EtherCAT slave in OP: cycle-start detection and the
// per-tick process-data work on the tick that builds an input image of ten
// 32-bit objects and writes it to the input SyncManager, against ten plain
// 32-bit register writes of the same words. The last benchmark reports the
// ratio of the two in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "../fieldbus/ethercat/src/CEtherCat.h"
#include "../testsupport/BoardWithoutPdos.h"
#include "CCommandList.h"
#include "CFieldbusAsciiBuffer.h"
#include "CFpgaFieldbusFake.h"
#include "CHwInterface.h"
#include "CImageLoader.h"
#include "CMessageQueue.h"
#include "CObjectDictionary.h"
#include "CObjectDictionaryHelper.h"
#include "CSafetySystem.h"
#include "CWriteOnlyCommand.h"
#include "RatioMain.h"
#include "ServiceQueue.h"

namespace {

constexpr int kTicks = 10000;
constexpr int kObjects = 10;
constexpr std::uint16_t kInputs = 0x1300;

double g_tick_ns = 0;
double g_writes_ns = 0;

// A device profile without objects of its own.
class CEmptyProfile : public CanOpen::CProfile
{
public:
    void CreateObjects(CanOpen::CObjectDictionary&, CCommandList&, CanOpen::SafetyContext) override {}
};

struct SSlave
{
    SSlave()
    {
        list.RegisterCommand(new CWriteOnlyCommand<std::uint32_t>(
            CFieldbus::ID_AXIS_MANAGER_CYCLE, nullptr, 1, 0, 0, 1,
            std::make_shared<CSetCmdDataReturnEStatus<SSlave, std::uint32_t>>(
                this, [](SSlave*, std::uint32_t) { return STATUS_SUCCESS; }),
            std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0U, 0xFFFFFFFFU)));
        ecat.SetCommandList(list);
        (void)ecat.SetSamplePeriodUs(0, 2000);
        CCanOpenStack& stack = ecat.GetStack();
        CanOpen::CObjectDictionary& dictionary = stack.GetObjectDictionary();
        CObjectDictionaryHelper::AddNumElementsObject(dictionary, "inputs", 0x6000, CanOpen::OBJECT_CODE_ARRAY, 1);
        for (int i = 0; i < kObjects; ++i) {
            const auto sub = static_cast<std::uint8_t>(i + 1);
            values[i] = 0x01020304U * static_cast<std::uint32_t>(i + 1);
            CObjectDictionaryHelper::AddDataObject<std::uint32_t>(
                dictionary, "input", 0x6000, sub, CanOpen::ACCESS_READ_ONLY, CanOpen::PDO_MAPPING_TX, 1,
                CanOpen::CATEGORY_OPTIONAL, false, false, CanOpen::CObject::DEFAULT_WRITE_STATE, 0,
                std::make_shared<CGetCmdDataDirect<std::uint32_t>>(&values[i]), nullptr, nullptr);
            entries.push_back((0x6000U << 16) | (std::uint32_t{sub} << 8) | 32U);
        }
        // The objects mapped into TxPDO 0x1A00 as a master maps them and
        // that PDO assigned, which builds the transmit layout.
        stack.ReplaceDeviceProfile(std::make_unique<CEmptyProfile>());
        ecat.RegisterCommands(object_list);
        ecat.CreateObjects(object_list, safety, nullptr);
        CanOpen::CCommunicationProfile& profile = stack.GetCommunicationProfile();
        constexpr std::uint8_t kTransmit = CanOpen::CCommunicationProfile::PDO_TRANSMIT;
        mapped = board_described && profile.WriteMappingCount(kTransmit, 0, 0) == STATUS_SUCCESS;
        profile.SetPdoMapping(kTransmit, 0x1A00, entries);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            mapped = mapped && CanCoreWriteValue(0x1A00, static_cast<std::uint8_t>(k + 1), &entries[k], 4, true) == 0;
        }
        mapped = mapped && profile.WriteMappingCount(kTransmit, 0, kObjects) == STATUS_SUCCESS &&
                 profile.WriteAssignEntry(kTransmit, 0, 0x1A00) == STATUS_SUCCESS &&
                 dictionary.Find(0x1C13, 0)->WriteValue(1) == STATUS_SUCCESS &&
                 stack.GetPdoHandler().GetTxLayout().size() == kObjects;
        EtherCat::CEtherCatPdo& pdo = ecat.GetController().GetPdo();
        pdo.m_syncman3_pdo_response_start_address = kInputs;
        pdo.m_syncman3_pdo_configured_length = 4 * kObjects;
        stack.m_al_state = 8;
    }

    std::uint32_t values[kObjects] = {};
    std::vector<std::uint32_t> entries;
    bool mapped = false;
    CHwInterface hw;
    bool board_described = DescribeBoardWithoutPdos(hw);
    vrx::CMessageQueue queue{ServiceQueue::ENTRY_SIZE, ServiceQueue::DEPTH};
    CFieldbusAsciiBuffer ascii{queue};
    CImageLoader loader{nullptr, hw.GetSystemInfo()};
    std::unique_ptr<Safety::CSafetySystem> safety;
    CCommandList list;
    CCommandList object_list;
    EtherCat::CEtherCat ecat{hw, ascii, loader, nullptr, safety};
};

void BM_TickBuildingTheInputImage(benchmark::State& state)
{
    SSlave slave;
    if (!slave.mapped) {
        state.SkipWithError("the input objects could not be mapped");
        return;
    }
    EtherCat::CEtherCatPdo& pdo = slave.ecat.GetController().GetPdo();
    for (auto _ : state) {
        const std::uint32_t before = slave.ecat.GetStack().m_tx_pdo_count;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTicks; ++i) {
            // The next tick is the one that builds the image.
            pdo.m_cycle_index = pdo.m_tx_cycle_index - 1U;
            slave.ecat.DetectCycleStart(false);
            slave.ecat.ProcessDataTick(false);
        }
        g_tick_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        if (slave.ecat.GetStack().m_tx_pdo_count - before != kTicks) {
            state.SkipWithError("the image was not built on every tick");
        }
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}
BENCHMARK(BM_TickBuildingTheInputImage);

void BM_PlainRegisterWrites(benchmark::State& state)
{
    CFpgaFieldbusFake esc;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kTicks; ++i) {
            for (std::uint32_t word = 0; word < kObjects; ++word) {
                esc.Write32(kInputs + 4U * word, 0x01020304U * (word + 1U) + static_cast<std::uint32_t>(i));
            }
            benchmark::ClobberMemory();
        }
        g_writes_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.SetItemsProcessed(state.iterations() * kTicks);
}
BENCHMARK(BM_PlainRegisterWrites);

void BM_Ratio(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_tick_ns);
    }
    state.counters["tick_over_writes"] = g_writes_ns > 0 ? g_tick_ns / g_writes_ns : 0.0;
}
BENCHMARK(BM_Ratio)->Iterations(1);

}  // namespace

VRX_RATIO_MAIN({"BM_Ratio", "tick_over_writes"})
