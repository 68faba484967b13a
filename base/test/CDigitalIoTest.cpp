// The digital I/O channels and their manager on a simulated FPGA block:
// configuration-register writes by ownership, terminations, output sources
// and their words, the keywords through the interpreter, and board
// descriptions with items that cannot be built.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CDigitalIo.h"
#include "CDigitalIoCfgGroup.h"
#include "CDigitalIoManager.h"
#include "CFpgaControlModule.h"
#include "CFpgaCyclicFake.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CIoConnection.h"
#include "ScopedLogCapture.h"
#include "ServiceTestSupport.h"

namespace {

constexpr std::uint32_t kRegisters = 0x1500;  // block at 0x1400, bit 0 at 0x100

struct Item
{
    std::uint8_t id;
    std::uint8_t type;
    std::uint8_t bit;
    std::uint32_t cfg = 0;
    std::uint32_t hw_types = 0;
    std::uint8_t connector = 0;
};

class DigitalIoTest : public ::testing::Test
{
protected:
    CDigitalIo& Channel(std::uint8_t type, std::uint32_t cfg = 0, std::uint32_t hw_types = 0, std::uint8_t id = 1,
                        std::uint8_t bit = 0)
    {
        m_channels.push_back(std::make_unique<CDigitalIo>(id, type, bit, cfg, hw_types, 0, m_fpga, m_manager));
        return *m_channels.back();
    }
    std::uint32_t Register(std::uint8_t bit = 0) { return m_gp.SimRead32(kRegisters + 4u * bit); }

    void Describe(const std::vector<Item>& items, std::uint8_t default_fault_output = 2)
    {
        m_group = std::make_unique<CDigitalIoCfgGroup>(default_fault_output);
        const std::uint8_t count = static_cast<std::uint8_t>(items.size());
        ASSERT_EQ(m_group->SetFromRecord("Count", 6, 1, &count), 0);
        for (std::size_t i = 0; i < items.size(); ++i) {
            SDigitalIoConfig& record = m_group->GetRecord(i);
            record.Id = items[i].id;
            record.Type = items[i].type;
            record.BitOffset = items[i].bit;
            record.Cfg = items[i].cfg;
            record.HwTypes = items[i].hw_types;
            record.ConnectorId = items[i].connector;
        }
    }
    // Builds the manager's channels and keywords behind the interpreter.
    void BuildKeywords()
    {
        ASSERT_EQ(m_manager.CreateDigitalIos(*m_group), 0);
        m_role = m_svc.Add(new svctest::CPlainKeyword(235, "", ATT_READONLY));
        m_manager.RegisterCommands(m_svc.list);
        m_svc.Generate();
    }
    std::string Ask(const std::string& line) { return m_svc.Reply(line); }

    ScopedLogCapture m_log;
    CFpgaGeneralPurposeFake m_gp;
    CFpgaCyclicFake m_cyclic;
    CFpgaControlModule m_window{m_gp, 0, 0x1400};
    CFpgaDigitalIO m_fpga{m_window, m_cyclic};
    CDigitalIoManager m_manager{m_fpga, CDigitalIoManager::NO_ENABLE_BIT, 0};
    std::vector<std::unique_ptr<CDigitalIo>> m_channels;
    std::unique_ptr<CDigitalIoCfgGroup> m_group = std::make_unique<CDigitalIoCfgGroup>();
    svctest::ServiceFixture m_svc;
    svctest::CPlainKeyword* m_role = nullptr;
};

TEST_F(DigitalIoTest, TerminationsFollowTheHardwareTypes)
{
    CDigitalIo& plain = Channel(SDigitalIoConfig::TYPE_BIDIRECTIONAL, 0, 0);
    EXPECT_EQ(plain.GetAllowedTerminations(), std::vector<std::uint8_t>{0});
    EXPECT_EQ(plain.SetTermination(2), 3);

    CDigitalIo& both = Channel(SDigitalIoConfig::TYPE_BIDIRECTIONAL, 0, 3, 2, 1);
    EXPECT_EQ(both.GetAllowedTerminations(), (std::vector<std::uint8_t>{0, 2, 1, 3}));
    EXPECT_EQ(both.SetTermination(1), 0);
    EXPECT_EQ(Register(1) & 0x4000u, 0x4000u);

    // Hardware that inverts the select bit: termination 1 clears it, 0 sets it.
    CDigitalIo& inverted = Channel(SDigitalIoConfig::TYPE_BIDIRECTIONAL, 0, 7, 3, 2);
    EXPECT_EQ(inverted.GetTermination(), 1);
    EXPECT_EQ(inverted.SetTermination(0), 0);
    EXPECT_EQ(Register(2) & 0x4000u, 0x4000u);
    EXPECT_EQ(inverted.SetTermination(1), 0);
    EXPECT_EQ(Register(2) & 0x4000u, 0u);
}

TEST_F(DigitalIoTest, PartialOwnershipMergesWithTheRegister)
{
    CDigitalIo& dio = Channel(SDigitalIoConfig::TYPE_BIDIRECTIONAL, 0x40, 3);
    m_gp.SimWrite32(kRegisters, 0x5);  // what the FPGA holds now: filter code 5

    dio.SetOwnership(0x00010000);
    EXPECT_EQ(dio.SetFilter(2), 0);
    EXPECT_EQ(Register() & 0x7u, 5u);
    EXPECT_EQ(Register() & CDigitalIo::OUTPUT_PART, 0x40u);

    dio.SetOwnership(0x01000000);
    EXPECT_EQ(dio.SetTermination(1), 0);
    EXPECT_EQ(Register(), 0x4005u);

    // No part owned: nothing is written.
    dio.SetOwnership(0);
    EXPECT_EQ(dio.SetInversion(1), 0);
    EXPECT_EQ(Register(), 0x4005u);

    // A direction change forces the filter bits to 0 and bit 5 to Cfg's.
    dio.SetOwnership(0x01010101);
    EXPECT_EQ(dio.SetFilter(3), 0);
    EXPECT_EQ(dio.SetDirection(1), 0);
    EXPECT_EQ(Register() & 0xA7u, 0x80u);
    EXPECT_EQ(dio.SetDirection(0), 0);
    EXPECT_EQ(Register() & 0xA7u, 0x23u);
    EXPECT_EQ(dio.SetDirection(2), 3);
}

TEST_F(DigitalIoTest, OutputSourcesSelectFieldsMasksAndNotify)
{
    CDigitalIo& out = Channel(SDigitalIoConfig::TYPE_OUTPUT, 0x80);
    CDigitalIo& dio = Channel(SDigitalIoConfig::TYPE_BIDIRECTIONAL, 0x80, 0, 2, 1);
    CDigitalIoManager::SOutputWords& words = m_manager.GetOutputWords();
    EXPECT_EQ(words.drive_mask, 0x3u);

    struct Case
    {
        std::uint8_t source;
        std::uint8_t id;
        std::uint32_t field;
        bool driven;
    };
    for (const Case c : {Case{4, 3, 0, true}, Case{4, 1, 12, true}, Case{4, 2, 13, true}, Case{6, 0, 20, false},
                         Case{5, 0, 0, true}, Case{100, 0, 0, false}, Case{0, 0, 0, true}}) {
        SCOPED_TRACE(static_cast<int>(c.source));
        ASSERT_EQ(out.SetSourceId(c.id), 0);
        ASSERT_EQ(out.SetOutputSource(c.source), 0);
        EXPECT_EQ((Register() >> 16) & 0x1Fu, c.field);
        EXPECT_EQ((words.drive_mask & 1u) != 0, c.driven);
    }
    ASSERT_EQ(out.SetOutputSource(4), 0);
    words.source4_states = 1;
    EXPECT_EQ(out.SetSourceId(3), 0);
    EXPECT_EQ(words.drive_word & 1u, 1u);
    EXPECT_EQ(words.source4_mask, 1u);

    EXPECT_EQ(out.SetOutputSource(7), 3);
    EXPECT_TRUE(m_log.Contains(
        "Unknown DOUT source. Fpga is set to 'controlled by firmware' by default (DOUT1: source 7)"));

    // Only outputs tell their subscriber.
    struct Recorder : CNotifier<CId, 1>::CObserver
    {
        explicit Recorder(std::vector<int>& seen) : seen(seen) {}
        void Update(CId id) override { seen.push_back(id.Get()); }
        std::vector<int>& seen;
    };
    std::vector<int> seen;
    ASSERT_TRUE(out.GetOutputSourceNotifier().AppendObserver(new Recorder(seen)));
    ASSERT_TRUE(dio.GetOutputSourceNotifier().AppendObserver(new Recorder(seen)));
    // Joining the fieldbus source drives the output from the fieldbus state.
    words.fieldbus_states = 1;
    words.drive_word = 0;
    EXPECT_EQ(out.SetOutputSource(2), 0);
    EXPECT_EQ(words.drive_word & 1u, 1u);
    EXPECT_EQ(dio.SetOutputSource(2), 0);
    EXPECT_EQ(seen, std::vector<int>{1});
}

TEST_F(DigitalIoTest, KeywordsOfTheDescribedChannels)
{
    Describe({{1, 1, 0, 0x60}, {2, 1, 1}, {1, 2, 8, 0x80}, {2, 2, 9, 0x80}, {3, 4, 10}, {9, 2, 12, 0x80},
              {1, 3, 16, 0, 3}, {2, 3, 17}},
             0);
    BuildKeywords();
    EXPECT_EQ(m_manager.GetInputs().size(), 2u);
    EXPECT_EQ(m_manager.GetOutputs().size(), 3u);
    EXPECT_EQ(*m_manager.GetInputSources(), (std::vector<std::uint8_t>{0, 1, 2, 101, 102}));
    EXPECT_EQ(m_manager.GetInputSourceDescription().values.at(101), "DIO1");

    EXPECT_EQ(Ask("DIN1.FILTER 3"), "");
    EXPECT_EQ(Register(), 0x63u);
    EXPECT_EQ(Ask("DIN1.INV 1"), "");
    EXPECT_EQ(Register(), 0x43u);
    EXPECT_EQ(Ask("DIN1.FILTER 5"), "Error: [0004] Argument greater than maximum.");
    m_cyclic.SimWrite32(CFpgaDigitalIO::CYCLIC_INPUT_WORD, 0x1);
    EXPECT_EQ(Ask("DIN1.STATE"), "1");
    EXPECT_EQ(Ask("DIN2.STATE"), "0");
    EXPECT_EQ(Ask("DIN3.STATE"), "Error: [0085] Command was not found.");

    // DefaultFaultOutput 0: output 9 is the fault output.
    EXPECT_NE(Ask("DRV.HELP DOUT9.SOURCE").find("\r\nDefault = 1\r\n"), std::string::npos) << Ask("DRV.HELP DOUT9.SOURCE");
    EXPECT_EQ(Ask("DOUT1.SOURCE 100"), "Error: [0009] Argument is out of data-range.");
    m_role->value = 1;
    EXPECT_EQ(Ask("DOUT1.SOURCE 100"), "");
    EXPECT_EQ(Ask("DOUT1.SOURCE 256"), "Error: [0004] Argument greater than maximum.");

    // Outputs up to 9: the fieldbus word takes bits 0 to 8.
    EXPECT_EQ(Ask("FBUS.DOUT.STATES 2"), "");
    EXPECT_EQ(Ask("FBUS.DOUT.STATES"), "2");
    EXPECT_EQ(Ask("FBUS.DOUT.STATES 512"), "Error: [0004] Argument greater than maximum.");

    EXPECT_EQ(Ask("DIO1.TERM 2"), "");
    EXPECT_EQ(Ask("DIO1.TERM 4"), "Error: [0009] Argument is out of data-range.");
    // Neither termination pair offered: only the present termination.
    EXPECT_EQ(Ask("DIO2.TERM 2"), "Error: [0009] Argument is out of data-range.");
    EXPECT_EQ(Ask("DIO2.TERM 0"), "");
    EXPECT_EQ(Ask("DIO.STATES"), "0");
}

TEST_F(DigitalIoTest, UnbuildableItemsAreLeftOut)
{
    // Id 0, a bit above 31, and a ninth distance among the inputs.
    std::vector<Item> items{{0, 1, 0}, {2, 1, 40}};
    for (std::uint8_t i = 0; i < 9; ++i) {
        items.push_back({static_cast<std::uint8_t>(3 + i), 1, static_cast<std::uint8_t>(3 * i)});
    }
    items.push_back({3, 1, 31});  // a second DIN3
    Describe(items);
    BuildKeywords();
    EXPECT_EQ(m_manager.GetInputs().size(), 8u);
    EXPECT_EQ(m_log.Count("Digital IO item left out"), 4u);
    EXPECT_EQ(Ask("DIN10.STATE"), "0");
    EXPECT_EQ(Ask("DIN11.STATE"), "Error: [0085] Command was not found.");

    // An empty description: no channels, only the fieldbus word.
    CDigitalIoManager empty(m_fpga, 3, 0x62);
    EXPECT_EQ(Register(3), 0x62u);
    EXPECT_EQ(empty.CreateDigitalIos(CDigitalIoCfgGroup()), 1);
    EXPECT_TRUE(m_log.Contains("IO configuration has not been created. EDS file is corrupted."));
}

// An edited description may give a filter code above 4 or a termination that
// HwTypes does not offer: the keywords are still made, with the limits kept.
TEST_F(DigitalIoTest, EditedDefaultsOutsideTheLimits)
{
    Describe({{1, 1, 0, 0x5}, {1, 3, 1, 0x4000, 1}});
    BuildKeywords();
    EXPECT_EQ(Ask("DIN1.FILTER 5"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Ask("DIN1.FILTER 4"), "");
    EXPECT_EQ(Ask("DIO1.TERM"), "1");
    EXPECT_EQ(Ask("DIO1.TERM 1"), "Error: [0009] Argument is out of data-range.");
    EXPECT_EQ(Ask("DIO1.TERM 2"), "");
}

// The smart feedback adapter's DIOs sit on its connector 41 unless their
// description names one; an input selection on such a DIO then names X41.MODE
// once the connector takes the pin from the digital I/O.
TEST_F(DigitalIoTest, AdapterDiosTakeConnector41)
{
    Describe({{1, 3, 0}, {2, 3, 1, 0, 0, 22}, {1, 1, 2}});
    ASSERT_EQ(m_manager.CreateDigitalIos(*m_group), 0);
    m_manager.AssignConnectorToDios(41);
    EXPECT_EQ(m_manager.FindDio(1)->GetConnectorId(), 41);
    EXPECT_EQ(m_manager.FindDio(2)->GetConnectorId(), 22);
    EXPECT_EQ(m_manager.GetInputs().front()->GetConnectorId(), 0);

    CIoConnection::SourceSelection selection;
    selection.manager = &m_manager;
    EXPECT_EQ(CIoConnection::SetSource(selection, 103), 3);  // no DIO3
    EXPECT_EQ(CIoConnection::SetSource(selection, 101), 0);
    EXPECT_FALSE(CIoConnection::HasConfigConflict(selection));
    m_manager.FindDio(1)->SetOwnership(0x00010000);
    ASSERT_EQ(m_manager.FindDio(1)->SetDirection(1), 0);
    EXPECT_TRUE(CIoConnection::HasConfigConflict(selection));
    const CConfigConflictReasons reasons = CIoConnection::GetConfigConflictReasons(selection);
    ASSERT_EQ(reasons.size(), 2u);
    EXPECT_EQ(reasons[0].name, "DIO1.DIR");
    EXPECT_EQ(reasons[0].template_index, 3);
    EXPECT_EQ(reasons[1].name, "X41.MODE");
    EXPECT_EQ(reasons[1].template_index, 4);
    EXPECT_EQ(CIoConnection::SetSource(selection, 0), 0);
    EXPECT_TRUE(CIoConnection::GetConfigConflictReasons(selection).empty());
}

}  // namespace
