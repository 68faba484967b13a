// The keyword scan of loaded block models, in process: blocks are entered
// into a model of a slot by hand (areas, extra data with keyword
// declarations), the scan runs over the model, and the keywords it made
// are used through the interpreter of one built axis.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../base/test/OneAxisService.h"
#include "ActionSourceBlock.h"
#include "ActionTable/SourceBinding.h"
#include "CCommand.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "AxisModelSignals.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CTessaformDrive.h"
#include "ScopedLogCapture.h"
#include "Tessaform/CModel.h"
#include "blocks/BlockLibrary.h"
#include "blocks/BlockReferences.h"

namespace {

using BlockInfo = Tessaform::CTessaformModelInfo::BlockInfo;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t IS_NV = 0x1;
constexpr std::uint32_t IS_UNLISTED = 0x4;
constexpr std::uint32_t IS_INTEGER = 0x8;

void PutName(Bytes& extra, std::size_t offset, const std::string& name)
{
    std::memcpy(extra.data() + offset, name.data(), std::min<std::size_t>(name.size(), 31));
}
void PutU32(Bytes& extra, std::size_t offset, std::uint32_t value) { std::memcpy(extra.data() + offset, &value, 4); }
// A full keyword declaration: name, units at +32, attributes at +36.
void PutDecl(Bytes& extra, std::size_t offset, const std::string& name, std::uint8_t units = 0,
             std::uint32_t attributes = 0)
{
    PutName(extra, offset, name);
    extra[offset + 32] = units;
    PutU32(extra, offset + 36, attributes);
}
// A short declaration: name, attributes at +32.
void PutShortDecl(Bytes& extra, std::size_t offset, const std::string& name, std::uint32_t attributes = 0)
{
    PutName(extra, offset, name);
    PutU32(extra, offset + 32, attributes);
}

template <typename T>
T Get(const std::uint8_t* area, std::size_t offset)
{
    return BlockRef::Load<T>(area + offset);
}
template <typename T>
void Set(std::uint8_t* area, std::size_t offset, T value)
{
    BlockRef::Store<T>(area + offset, value);
}

class KeywordScanTest : public ::testing::Test
{
protected:
    KeywordScanTest() { Drive().SetCommandList(&one.svc.list); }

    CTessaformDrive& Drive() { return one.tessaform; }
    Tessaform::CModel& Model(std::uint8_t slot)
    {
        std::shared_ptr<Tessaform::CModel>& model = Drive().Model(slot);
        if (!model) {
            model = std::make_shared<Tessaform::CModel>(slot, &Drive());
            model->m_name = "TestModel";
        }
        return *model;
    }
    // Enters a block with zeroed areas of the given sizes; its areas.
    BlockInfo& AddBlock(std::uint8_t slot, const std::string& name, std::uint16_t type, Bytes extra,
                        std::size_t parameter_bytes = 256, std::size_t output_bytes = 128)
    {
        Tessaform::CModel& model = Model(slot);
        std::vector<std::uint64_t>& parameters = m_areas.emplace_back(parameter_bytes / 8, 0);
        std::vector<std::uint64_t>& outputs = m_areas.emplace_back(output_bytes / 8, 0);
        const auto index = model.m_blocks.size();
        EXPECT_EQ(model.AddBlock(index, type, name, reinterpret_cast<std::uint8_t*>(parameters.data()),
                                 std::move(extra), reinterpret_cast<std::uint8_t*>(outputs.data()), 0),
                  0);
        BlockInfo& info = model.m_blocks.at(name);
        info.parameterBytes = parameter_bytes;
        info.outputBytes = output_bytes;
        return info;
    }
    // A gain table of slot 5 named `name` with tables of `length` doubles.
    BlockInfo& AddGainTable(const std::string& name, std::int32_t length)
    {
        Bytes extra(140, 0);
        PutDecl(extra, 0, name);
        Tessaform::CModel& model = Model(5);
        BlockInfo& info = AddBlock(5, "Table", 135, extra);
        Set<std::int32_t>(info.parameters, 28, length);
        Set<std::int32_t>(info.parameters, 32, length);
        const std::size_t bytes = static_cast<std::size_t>(length) * sizeof(double);
        Set<std::uint32_t>(info.parameters, 40, model.AddTable(bytes));
        Set<std::uint32_t>(info.parameters, 44, model.AddTable(bytes));
        return info;
    }
    void Scan(std::uint8_t slot)
    {
        Drive().RegisterModelKeywords(Drive().Model(slot));
        one.svc.Generate();
    }
    CCommand* Find(const std::string& name)
    {
        const CExpected<CCommand*> found = one.svc.list.FindCommand(name);
        return found.HasValue() ? found.Value() : nullptr;
    }
    std::string Reply(const std::string& line) { return one.Value(line); }
    std::string Faults()
    {
        std::string text;
        for (const std::string& fault : Drive().GetFaultTexts()) {
            text += fault + "\n";
        }
        return text;
    }

    ScopedLogCapture log;
    svctest::OneAxisService one;
    std::list<std::vector<std::uint64_t>> m_areas;
};

// ---- tables ----

TEST_F(KeywordScanTest, GainTableTooLongIsAModelFaultListedOnceAndMakesNoKeyword)
{
    Bytes extra(140, 0);
    PutDecl(extra, 0, "AXIS1.BIGGT");
    BlockInfo& info = AddBlock(5, "Big", 135, extra);
    Set<std::int32_t>(info.parameters, 28, 70000);
    Scan(5);
    EXPECT_EQ(Faults(), "Model 5, GainTable: Big, table length exceeds max size.\n");
    EXPECT_EQ(Drive().GetFaultBits(0), 0x1u);
    EXPECT_EQ(Drive().GetFaultBits(1), 0x1u);
    EXPECT_EQ(Find("AXIS1.BIGGT.GAINS"), nullptr);
    EXPECT_EQ(Find("AXIS1.BIGGT.SIZE"), nullptr);
}

TEST_F(KeywordScanTest, GainTableKeywordsResizeBothArrays)
{
    Tessaform::CModel& model = Model(5);
    BlockInfo& info = AddGainTable("AXIS1.GT", 4);
    Scan(5);

    for (const char* name : {"AXIS1.GT.GAINS", "AXIS1.GT.THRESH", "AXIS1.GT.SIZE"}) {
        EXPECT_NE(Find(name), nullptr) << name;
    }
    EXPECT_NE(Reply("AXIS1.GT.SIZE 1"), "");  // below the range 2-65535
    EXPECT_EQ(Reply("AXIS1.GT.SIZE 10"), "");
    EXPECT_EQ(log.Count("Resizing Gain Table to size: 10"), 1u);
    for (const std::size_t handle_offset : {40U, 44U}) {
        const std::vector<std::uint8_t>* table = model.GetTable(Get<std::uint32_t>(info.parameters, handle_offset));
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(*table, Bytes(10 * sizeof(double), 0));
    }
    for (const char* name : {"AXIS1.GT.GAINS", "AXIS1.GT.THRESH"}) {
        std::uint16_t first = 99;
        std::uint16_t last = 99;
        ASSERT_EQ(Find(name)->GetIndexRange(first, last), 0) << name;
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 9);
    }
    EXPECT_EQ(Reply("AXIS1.GT.SIZE 10"), "");
    EXPECT_EQ(log.Count("Resizing Gain Table"), 1u);
}

// A model may declare a table shorter than 2; its size keyword still takes
// only 2 to 65535, its current length among the refused values.
TEST_F(KeywordScanTest, TableSizeKeywordTakesTwoTo65535AlsoBelowTheMinimum)
{
    AddGainTable("AXIS1.GT", 1);
    Scan(5);
    EXPECT_EQ(Reply("AXIS1.GT.SIZE"), "1");
    EXPECT_EQ(Reply("AXIS1.GT.SIZE 1"), "Error: [0006] Argument less than minimum.");
    EXPECT_EQ(Reply("AXIS1.GT.SIZE 65536"), "Error: [0004] Argument greater than maximum.");
    EXPECT_EQ(Reply("AXIS1.GT.SIZE 2"), "");
    EXPECT_EQ(Reply("AXIS1.GT.SIZE"), "2");
}

// The transition time of a gain table keeps the name the model gives it and
// instance 1, in a user model and in a factory model alike: its name is
// neither moved to the axis it carries nor refused for lacking the axis form.
TEST_F(KeywordScanTest, GainTableTimeKeepsItsNameAndInstanceOne)
{
    struct SCase
    {
        std::uint8_t slot;
        const char* name;
    };
    for (const SCase c : {SCase{5, "AXIS2.GT.TIME"}, SCase{1, "GTTIME"}}) {
        SCOPED_TRACE(c.name);
        Bytes extra(140, 0);
        PutName(extra, 72, c.name);
        BlockInfo& info = AddBlock(c.slot, std::string("Table") + c.name, 135, extra);
        Scan(c.slot);
        CCommand* time = Find(c.name);
        ASSERT_NE(time, nullptr);
        EXPECT_EQ(time->GetInstance(), 1);
        EXPECT_EQ(Reply(std::string(c.name) + " 0.0125"), "");
        EXPECT_EQ(Get<std::int32_t>(info.parameters, 24), 200);
    }
    EXPECT_EQ(Find("AXIS1.GT.TIME"), nullptr);
}

TEST_F(KeywordScanTest, IntegerLookupTableKeywordsByDataType)
{
    struct SCase
    {
        std::int32_t data_type;
        bool table_keyword;
    };
    for (const SCase c : {SCase{3, true}, SCase{5, false}}) {
        SCOPED_TRACE(c.data_type);
        const std::string base = "AXIS1.LT" + std::to_string(c.data_type);
        Bytes extra(280, 0);
        PutShortDecl(extra, 0, base + ".ENABLE");  // no integer bit: the modulo is made anyway
        PutDecl(extra, 36, base, 0, IS_INTEGER);
        PutName(extra, 76, base + ".MIN");
        PutName(extra, 108, base + ".MAX");
        PutName(extra, 140, base + ".MODULO");
        PutName(extra, 172, base + ".MODULOVALUE");
        PutName(extra, 204, base + ".INPUT");
        PutU32(extra, 236, IS_INTEGER);
        PutDecl(extra, 240, base + ".OUTPUT", 0, IS_INTEGER);
        Tessaform::CModel& model = Model(5);
        BlockInfo& info = AddBlock(5, "Lookup" + std::to_string(c.data_type), 119, extra);
        Set<std::int32_t>(info.parameters, 20, 4);
        Set<std::int32_t>(info.parameters, 24, 4);
        Set<std::uint32_t>(info.parameters, 64, model.AddTable(4 * sizeof(std::int32_t)));
        Set<std::int32_t>(info.parameters, 68, c.data_type);
        Drive().LookForUserSpecificKeywords(5, info, "Lookup");
        one.svc.Generate();

        for (const char* suffix : {".ENABLE", ".SIZE", ".MIN", ".MAX", ".MODULO", ".MODULOVALUE", ".INPUT", ".OUTPUT"}) {
            EXPECT_NE(Find(base + suffix), nullptr) << suffix;
        }
        EXPECT_EQ(Find(base) != nullptr, c.table_keyword);
    }

    EXPECT_EQ(Reply("AXIS1.LT3.SIZE 10"), "");
    EXPECT_EQ(log.Count("Resizing Integer Table to size: 10"), 1u);
    std::uint16_t first = 99;
    std::uint16_t last = 0;
    ASSERT_EQ(Find("AXIS1.LT3")->GetIndexRange(first, last), 0);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 9);
    EXPECT_EQ(Reply("AXIS1.LT3 9"), "0");
}

// A lookup table's input limits declared as integers are integer views of
// the block's doubles; with their write hook attached they still read the
// double truncated toward zero, also where the action table reads a keyword
// (a recordable-parameter source), and a write stores the integer as a double.
TEST_F(KeywordScanTest, IntegerViewOfALookupLimitReadsTheDoubleTruncated)
{
    Bytes extra(280, 0);
    PutName(extra, 76, "AXIS1.LTD.MIN");
    PutName(extra, 108, "AXIS1.LTD.MAX");
    PutU32(extra, 72, IS_INTEGER);
    BlockInfo& info = AddBlock(5, "LookupD", 39, extra);
    Scan(5);
    CCommand* minimum = Find("AXIS1.LTD.MIN");
    ASSERT_NE(minimum, nullptr);
    ActionTable::SourceBinding binding;
    binding.command = minimum;
    ActionSourceBlock source(26, 0, 0.0, &binding);

    EXPECT_EQ(Reply("AXIS1.LTD.MIN -3"), "");
    EXPECT_EQ(Get<double>(info.parameters, 32), -3.0);
    EXPECT_EQ(source.Run(), -3.0);
    struct SCase
    {
        double cell;
        double read;
    };
    for (const SCase c : {SCase{7.9, 7.0}, SCase{-2.75, -2.0}, SCase{0.5, 0.0}}) {
        SCOPED_TRACE(c.cell);
        Set<double>(info.parameters, 32, c.cell);
        EXPECT_EQ(source.Run(), c.read);
        EXPECT_EQ(Reply("AXIS1.LTD.MIN"), std::to_string(static_cast<int>(c.read)));
    }
}

// A write of a lookup table's limit, integer view or double, runs the
// lookup hook on the block: the bin size is computed again from the new
// span (a table of fewer than two values counts as two).
TEST_F(KeywordScanTest, WritingALookupLimitRecomputesTheBlock)
{
    Bytes extra(280, 0);
    PutName(extra, 76, "AXIS1.LTB.MIN");
    PutName(extra, 108, "AXIS1.LTB.MAX");
    PutU32(extra, 72, IS_INTEGER);
    BlockInfo& info = AddBlock(5, "LookupB", 39, extra);
    Scan(5);
    ASSERT_EQ(Get<double>(info.parameters, BlockLibrary::CLookupTableDbl::BIN), 1.0);

    EXPECT_EQ(Reply("AXIS1.LTB.MIN -4"), "");
    EXPECT_EQ(Get<double>(info.parameters, BlockLibrary::CLookupTableDbl::BIN), 2.0);
    EXPECT_EQ(Reply("AXIS1.LTB.MAX 6"), "");
    EXPECT_EQ(Get<double>(info.parameters, BlockLibrary::CLookupTableDbl::BIN), 5.0);
}

// ---- gains ----

// The gains of GAIN and CONSTANT blocks declared in Hz (units 8) or in
// (rev/s)/rev (units 11, GAIN only) are per-sample values in the block: the
// model's user value x becomes x * 2 pi / fs or x / fs for the block's rate
// fs (16 kHz with sub-sample code 0, else 4 kHz); the keyword shows and takes
// user values.
TEST_F(KeywordScanTest, GainsInHzAndPositionGainsArePerSampleInTheBlock)
{
    constexpr double TWO_PI = 6.283185307179586;
    struct SCase
    {
        const char* name;
        std::uint16_t type;
        std::uint8_t units;
        std::uint8_t sub_sample;
        double user_to_internal;
        const char* shown;
    };
    const SCase cases[] = {
        {"AXIS1.GKI16", 32, 8, 0, TWO_PI / 16000.0, "100.000000 [Hz]"},
        {"AXIS1.GKI4", 32, 8, 5, TWO_PI / 4000.0, "100.000000 [Hz]"},
        {"AXIS1.GKP16", 32, 11, 0, 1.0 / 16000.0, "100.000000 [(rev/s)/rev]"},
        {"AXIS1.GKP4", 32, 11, 7, 1.0 / 4000.0, "100.000000 [(rev/s)/rev]"},
        {"AXIS1.CKI4", 19, 8, 5, TWO_PI / 4000.0, "100.000000 [Hz]"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes extra(80, 0);
        PutDecl(extra, 0, c.name, c.units);
        BlockInfo& info = AddBlock(5, c.name, c.type, extra);
        info.SubSample = c.sub_sample;
        const std::size_t offset = c.type == 32 ? 8 : 0;
        Set<double>(info.parameters, offset, 100.0);
        Drive().LookForUserSpecificKeywords(5, info, c.name);
        one.svc.Generate();
        EXPECT_NEAR(Get<double>(info.parameters, offset), 100.0 * c.user_to_internal, 1e-15);
        EXPECT_EQ(Reply(c.name), c.shown);
        EXPECT_EQ(Reply(std::string(c.name) + " 50"), "");
        EXPECT_NEAR(Get<double>(info.parameters, offset), 50.0 * c.user_to_internal, 1e-15);
    }
}

// ---- integer values in the axis's units ----

// An integer block value in Arms is shown in thousandths of an ampere through
// the axis's own current conversion and limits: it reads, rounds and refuses
// as the axis's current command does. The scaled 16-bit tables in position,
// velocity and acceleration units show thousandths too, as the axis's homing
// keywords of those units do.
TEST_F(KeywordScanTest, IntegerBlockValuesInAxisUnitsShowAsTheAxisKeywordsDo)
{
    Drive().SetAxisManager(&one.manager);
    Bytes extra(40, 0);
    PutDecl(extra, 0, "AXIS1.C64", 6, IS_INTEGER);
    BlockInfo& info = AddBlock(5, "Constant", 115, extra);
    Set<std::int64_t>(info.parameters, 0, 1000);
    Scan(5);
    // 1000 counts of 16931 at 9 A peak: 531.57 mA.
    EXPECT_EQ(Reply("AXIS1.C64"), "0.532 [Arms]");

    std::int16_t tables[4][2] = {};
    struct SCase
    {
        const char* block_keyword;
        const char* axis_keyword;
        std::uint8_t units;
        std::int16_t* table;
        std::vector<const char*> values;
    };
    const SCase cases[] = {
        {"AXIS1.C64", "AXIS1.IL.IUCMDU", 6, nullptr, {"0.5", "-3.25", "9", "9.001", "-9.001", "0.0004"}},
        {"AXIS1.T16.I", "AXIS1.IL.IUCMDU", 6, tables[0], {"0.5", "-3.25", "9", "9.001", "0.0004"}},
        {"AXIS1.T16.P", "AXIS1.HOME.P", 1, tables[1], {"0.001", "0.25", "-0.125"}},
        {"AXIS1.T16.V", "AXIS1.HOME.V", 2, tables[2], {"0.001", "0.5", "1"}},
        {"AXIS1.T16.A", "AXIS1.HOME.ACC", 3, tables[3], {"1", "10", "100"}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.block_keyword);
        std::string element;
        if (c.table != nullptr) {
            ASSERT_NE(Drive().CreateInt16ArrayKeyword(5, c.block_keyword, c.table, 2, c.units, IS_INTEGER).keyword,
                      nullptr);
            one.svc.Generate();
            element = " 1";
        }
        for (const char* value : c.values) {
            SCOPED_TRACE(value);
            EXPECT_EQ(Reply(c.block_keyword + element + " " + value), Reply(std::string(c.axis_keyword) + " " + value));
            // A table's element shows the units text of its table.
            EXPECT_EQ(Reply(c.block_keyword + element), Reply(c.axis_keyword));
        }
    }
}

// ---- the name split of factory and user models ----

TEST_F(KeywordScanTest, ConstantWithoutAxisPatternOnlyInAUserModel)
{
    for (const std::uint8_t slot : {1, 5}) {
        Bytes extra(40, 0);
        PutDecl(extra, 0, "MYCONST");
        BlockInfo& info = AddBlock(slot, "Const", 19, extra);
        Set<double>(info.parameters, 0, 2.5);
    }
    Scan(1);
    EXPECT_EQ(Find("MYCONST"), nullptr);
    Scan(5);
    CCommand* made = Find("MYCONST");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetInstance(), 1);
}

// ---- observers ----

class ObserverScanTest : public KeywordScanTest
{
protected:
    BlockInfo& AddObserver(std::uint8_t order, const std::string& enable = "", const std::string& bandwidth = "",
                           std::uint32_t attributes = 0x20)
    {
        Bytes extra(100, 0);
        PutName(extra, 0, "AXIS1.OBS");
        PutU32(extra, 32, attributes);
        PutName(extra, 36, enable);
        PutName(extra, 68, bandwidth);
        BlockInfo& info = AddBlock(5, "Observer", 50, extra, 1024, 128);
        info.parameters[8] = order;
        return info;
    }
};

TEST_F(ObserverScanTest, OrderThreeWithBandwidthMakesTheFullSetAndHidesTheMatrices)
{
    BlockInfo& info = AddObserver(3, "", "AXIS1.OBS.BW");
    info.parameters[9] = 2;  // any non-zero "Enable" of a model file
    Scan(5);
    EXPECT_EQ(info.parameters[9], 1);
    EXPECT_EQ(Reply("AXIS1.OBS.ENABLE"), "1 (Enabled)");

    struct SExpected
    {
        const char* name;
        std::uint16_t last;  // 0: no array
        bool unlisted;
    };
    for (const SExpected& expected : {SExpected{"AXIS1.OBS.ENABLE", 0, false}, SExpected{"AXIS1.OBS.A", 8, true},
                                      SExpected{"AXIS1.OBS.B", 5, true}, SExpected{"AXIS1.OBS.C", 2, true},
                                      SExpected{"AXIS1.OBS.D", 1, true}, SExpected{"AXIS1.OBS.IV", 2, true},
                                      SExpected{"AXIS1.OBS.ORDER", 0, true}, SExpected{"AXIS1.OBS.SET", 0, true},
                                      SExpected{"AXIS1.OBS.BW", 0, false}}) {
        SCOPED_TRACE(expected.name);
        CCommand* command = Find(expected.name);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ((command->GetFlags() & ATT_NOLIST) != 0, expected.unlisted);
        if (expected.last != 0) {
            std::uint16_t first = 99;
            std::uint16_t last = 0;
            ASSERT_EQ(command->GetIndexRange(first, last), 0);
            EXPECT_EQ(first, 0);
            EXPECT_EQ(last, expected.last);
            EXPECT_EQ(command->GetFlags() & ATT_TUNING, 0u);
        }
    }
    EXPECT_NE(Find("AXIS1.OBS.ORDER")->GetFlags() & ATT_READONLY, 0u);

    one.Axis().GetControl().GetCurrentRegulator().GetPowerStageState().enabled = true;
    EXPECT_NE(Reply("AXIS1.OBS.BW 100").find("[0011]"), std::string::npos);
    one.Axis().GetControl().GetCurrentRegulator().GetPowerStageState().enabled = false;
}

// The enable, set and bandwidth keywords of an observer are in use only
// while their axis is disabled (state 7); in every other state DRV.HELP lists
// them as not in use.
TEST_F(ObserverScanTest, ItsKeywordsAreInUseOnlyWhileTheAxisIsDisabled)
{
    AddObserver(3, "", "AXIS1.OBS.BW");
    Scan(5);
    struct SCase
    {
        std::uint8_t state;
        bool in_use;
    };
    for (const SCase c : {SCase{7, true}, SCase{6, false}, SCase{0, false}}) {
        one.Axis().EnableState().m_u8_active_disable_state = c.state;
        for (const char* name : {"AXIS1.OBS.ENABLE", "AXIS1.OBS.SET", "AXIS1.OBS.BW"}) {
            SCOPED_TRACE(std::string(name) + " in state " + std::to_string(c.state));
            const std::string help = Reply(std::string("DRV.HELP ") + name);
            ASSERT_NE(help.find("Help for: "), std::string::npos) << help;
            EXPECT_EQ(help.find("[NotInUse]") == std::string::npos, c.in_use) << help;
        }
    }
    one.Axis().EnableState().m_u8_active_disable_state = 7;
}

TEST_F(ObserverScanTest, OrderFourGetsNoBandwidthKeyword)
{
    AddObserver(4, "", "AXIS1.OBS.BW");
    Scan(5);
    EXPECT_NE(Find("AXIS1.OBS.SET"), nullptr);
    EXPECT_EQ(Find("AXIS1.OBS.BW"), nullptr);
    EXPECT_EQ(Find("AXIS1.OBS.A")->GetFlags() & ATT_NOLIST, 0u);
}

TEST_F(ObserverScanTest, EnableNamingAnExistingKeywordMakesNoObserverKeywords)
{
    ASSERT_NE(Find("AXIS1.IL.KP"), nullptr);
    AddObserver(3, "AXIS1.IL.KP", "AXIS1.OBS.BW");
    Scan(5);
    for (const char* name : {"AXIS1.OBS.ENABLE", "AXIS1.OBS.A", "AXIS1.OBS.SET", "AXIS1.OBS.BW"}) {
        EXPECT_EQ(Find(name), nullptr) << name;
    }
}

TEST_F(ObserverScanTest, AUserDeclarationBothNonVolatileAndUnlistedIsSkippedAndTheModelLoadsOn)
{
    AddObserver(3, "", "", IS_NV | IS_UNLISTED);
    Bytes extra(40, 0);
    PutDecl(extra, 0, "AXIS1.AFTER");
    AddBlock(5, "Zafter", 1, extra);
    Scan(5);
    EXPECT_TRUE(log.Contains("Model: 5, Unable to create TF keyword AXIS1.OBS.ENABLE"));
    EXPECT_EQ(Find("AXIS1.OBS.ENABLE"), nullptr);
    EXPECT_NE(Find("AXIS1.AFTER"), nullptr);
}

// ---- filters ----

class MovingAverageScanTest : public KeywordScanTest
{
protected:
    BlockInfo& AddMovingAverage(const std::string& frequency_name, double frequency)
    {
        Bytes extra(76, 0);
        PutShortDecl(extra, 0, frequency_name);
        BlockInfo& info = AddBlock(5, "Average", 137, extra);
        Set<double>(info.parameters, 32, frequency);
        return info;
    }
    static BlockRef::Word Routine(const BlockInfo& info)
    {
        return BlockRef::WordAt(info.parameters, BlockLibrary::MOVINGAVG_ROUTINE);
    }
};

TEST_F(MovingAverageScanTest, FrequencyChoosesPassThroughOrAverage)
{
    const BlockInfo& info = AddMovingAverage("AXIS1.MA.FREQ", 0.0);
    Scan(5);
    EXPECT_EQ(Routine(info), BlockLibrary::WordOf(BlockLibrary::ERoutine::PassThrough64));
    EXPECT_EQ(Get<double>(info.parameters, 24), 16000.0);
    EXPECT_EQ(Reply("AXIS1.MA.FREQ 50"), "");
    EXPECT_EQ(Routine(info), BlockLibrary::WordOf(BlockLibrary::ERoutine::MovingAverage));
}

TEST_F(MovingAverageScanTest, FrequencyNamedLikeADriveKeywordLeavesItsHookInPlace)
{
    // A drive keyword with a data address and a write hook of its own.
    double frequency = 0.0;
    int hook_runs = 0;
    auto* existing = new CReadWriteCommand<double>(
        CCommandList::AUTOMATIC_ID, "AXIS#.DRIVEFREQ", 1, 0.0, 0, static_cast<std::uint32_t>(ATT_DOUBLE_IEEE >> 32), 2,
        true, std::make_shared<CGetCmdDataDirect<double>>(&frequency),
        std::make_shared<CSetCmdDataDirect<double>>(&frequency),
        std::make_shared<CCommandLimitsMinMax<double>>(0.0, 1000.0));
    existing->SetFastAccessAddress(&frequency);
    existing->SetWriteCallback(
        [&hook_runs](void*) {
            ++hook_runs;
            return EStatus{0};
        },
        &hook_runs);
    one.svc.list.RegisterCommand(existing);

    const BlockInfo& info = AddMovingAverage("AXIS1.DRIVEFREQ", 0.0);
    Scan(5);
    EXPECT_EQ(existing->GetFastAccessAddress(), &frequency);
    EXPECT_EQ(Reply("AXIS1.DRIVEFREQ 50"), "");
    EXPECT_EQ(frequency, 50.0);
    // The keyword's own hook runs; the block follows the value but gets no
    // hook of its own on the drive keyword.
    EXPECT_GE(hook_runs, 1);
    EXPECT_EQ(Get<double>(info.parameters, 32), 50.0);
    EXPECT_EQ(Routine(info), BlockLibrary::WordOf(BlockLibrary::ERoutine::PassThrough64));
}

TEST_F(KeywordScanTest, BiquadOfAnUnknownTypeGetsOnlyItsOutputKeyword)
{
    Bytes extra(248, 0);
    PutDecl(extra, 4, "AXIS1.BQ.OUT");
    PutName(extra, 48, "AXIS1.BQ.LAG");
    PutName(extra, 88, "AXIS1.BQ.B1");
    BlockInfo& info = AddBlock(5, "Biquad", 11, extra);
    Set<double>(info.parameters, 16, 4.0);
    Scan(5);
    EXPECT_NE(Find("AXIS1.BQ.OUT"), nullptr);
    EXPECT_EQ(Find("AXIS1.BQ.LAG"), nullptr);
    EXPECT_EQ(Find("AXIS1.BQ.B1"), nullptr);
    EXPECT_EQ(Get<double>(info.parameters, 24), 16000.0);
}

// A declaration the command list refuses to register (an attribute bit the
// model files do not define) leaves its block with a log line; the blocks
// after it still get their keywords.
TEST_F(KeywordScanTest, UnreadableDeclarationLeavesOnlyItsBlock)
{
    Bytes extra(248, 0);
    PutDecl(extra, 4, "AXIS1.BQ.OUT", 0, 0x41);
    BlockInfo& info = AddBlock(5, "A_Biquad", 11, extra);
    Set<double>(info.parameters, 16, 4.0);
    Bytes gain(80, 0);
    PutDecl(gain, 0, "AXIS1.AFTER");
    AddBlock(5, "B_Gain", 32, gain);
    EXPECT_NO_THROW(Scan(5));
    EXPECT_EQ(Find("AXIS1.BQ.OUT"), nullptr);
    EXPECT_NE(Find("AXIS1.AFTER"), nullptr);
    EXPECT_TRUE(log.Contains("Model 5, Block: A_Biquad, keywords not made ("));
}

// The parameter keywords of a biquad take the attributes of the biquad's
// flags word, and the frequency keyword of a moving average those of its
// declaration: a model that marks them read-only tuning parameters gets
// keywords that refuse writes and are listed among the tuning parameters.
TEST_F(KeywordScanTest, FilterParameterKeywordsTakeTheModelsAttributes)
{
    constexpr std::uint32_t IS_RO_TUNING = 0x22;
    struct SBiquad
    {
        double type;
        std::vector<std::pair<std::size_t, std::string>> names;
    };
    const SBiquad biquads[] = {
        {0.0, {{81, "AXIS1.BQ0.NF"}, {128, "AXIS1.BQ0.NQ"}, {168, "AXIS1.BQ0.DF"}, {208, "AXIS1.BQ0.DQ"}}},
        {1.0, {{48, "AXIS1.BQ1.LAG"}}},
        {3.0, {{48, "AXIS1.BQ3.B0"}, {208, "AXIS1.BQ3.A2"}}},
    };
    std::vector<std::string> names;
    for (const SBiquad& biquad : biquads) {
        Bytes extra(248, 0);
        PutU32(extra, 0, IS_RO_TUNING);
        for (const auto& [offset, name] : biquad.names) {
            PutName(extra, offset, name);
            names.push_back(name);
        }
        BlockInfo& info = AddBlock(5, "Biquad" + std::to_string(static_cast<int>(biquad.type)), 11, extra);
        Set<double>(info.parameters, 16, biquad.type);
    }
    Bytes average(76, 0);
    PutShortDecl(average, 0, "AXIS1.MA.FREQ", IS_RO_TUNING);
    AddBlock(5, "Average", 137, average);
    names.emplace_back("AXIS1.MA.FREQ");
    Scan(5);

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CCommand* keyword = Find(name);
        ASSERT_NE(keyword, nullptr);
        const std::uint64_t flags = keyword->GetFlags();
        EXPECT_NE(flags & ATT_TUNING, 0u);
        EXPECT_NE(flags & ATT_READONLY, 0u);
        EXPECT_NE(flags & ATT_NV, 0u);
        EXPECT_NE(flags & ATT_DOUBLE_IEEE, 0u);
        EXPECT_EQ(Reply(name + " 10"), "Error: [0007] Command is read-only.");
    }
}

// ---- interface and fieldbus blocks, model errors ----

TEST_F(KeywordScanTest, InterfaceBlockOfAnAxisWithoutItsKeywordStaysUnconnected)
{
    BlockInfo& info = AddBlock(5, "Command", 73, {});
    Set<std::uint16_t>(info.parameters, 4, 3);
    Scan(5);
    EXPECT_TRUE(log.Contains("No Command for ObjId[729] & instance[3]"));
    EXPECT_EQ(BlockRef::WordAt(info.outputs, 8), BlockRef::NONE);
}

// Each interface block of a loop signal is pointed at the signal cell its
// drive keyword shows, the velocity feed-forward too; a keyword without a
// data address leaves the block unconnected, with a log line.
TEST_F(KeywordScanTest, InterfaceBlocksTargetTheirKeywordsSignalCells)
{
    AxisModelSignals& signals = Drive().GetAxisSignals(0);
    struct SCase
    {
        std::uint16_t type;
        const void* cell;
        bool routine;
    };
    const SCase cases[] = {
        {73, &signals.velocity_command, true},
        {74, &signals.velocity_feedback, true},
        {75, &signals.current_feedforward, true},
        {76, &signals.velocity_error, true},
        {77, &signals.position_error, true},
        {78, &signals.position_loop_feedback, true},
        {79, signals.GetPositionCommand(), true},
        {87, &signals.position_integrator_output, true},
        {88, &signals.trajectory_velocity_command, true},
        {96, &signals.open_loop_velocity_feedback, true},
        {97, &signals.velocity_pi_output, true},
        {98, &signals.pre_bode_current, true},
        {99, &signals.velocity_feedforward, true},
        {100, &signals.position_pi_output, true},
        {112, &signals.position_error, false},
        {113, &signals.position_loop_feedback, false},
        {114, signals.GetPositionCommand(), false},
    };
    std::vector<BlockInfo*> blocks;
    for (const SCase& c : cases) {
        BlockInfo& info = AddBlock(5, "Signal" + std::to_string(c.type), c.type, {});
        Set<std::uint16_t>(info.parameters, 4, 1);
        blocks.push_back(&info);
    }
    // A second axis's VL.ERR whose keyword has no data address.
    std::int32_t unaddressed = 0;
    one.svc.list.RegisterCommand(new CReadOnlyCommand<std::int32_t>(
        741, "AXIS#.VL.ERR", 2, 0, 0, 0, 1,
        std::make_shared<CGetCmdDataReturnType<std::int32_t, std::int32_t>>(&unaddressed,
                                                                            [](std::int32_t* v) { return *v; })));
    BlockInfo& without = AddBlock(5, "Unaddressed", 76, {});
    Set<std::uint16_t>(without.parameters, 4, 2);
    Scan(5);

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].type);
        ASSERT_NE(cases[i].cell, nullptr);
        EXPECT_EQ(BlockRef::CellAt(blocks[i]->outputs, 8), cases[i].cell);
        EXPECT_EQ(BlockRef::WordAt(blocks[i]->parameters, 8) != BlockRef::NONE, cases[i].routine);
    }
    EXPECT_EQ(log.Count("Model: 5, AXIS2.VL.ERR command does not have a data address and cannot be linked to "
                        "Tessaform"),
              1u);
    EXPECT_EQ(BlockRef::WordAt(without.outputs, 8), BlockRef::NONE);
    EXPECT_EQ(BlockRef::WordAt(without.parameters, 8), BlockRef::NONE);
}

TEST_F(KeywordScanTest, FieldbusInputSetsItsInitialValue)
{
    BlockInfo& info = AddBlock(5, "FbusIn", 124, {});
    Set<std::int32_t>(info.parameters, 8, 1);
    info.parameters[12] = 16;
    Set<std::int32_t>(info.parameters, 16, -42);
    Scan(5);
    EXPECT_EQ(Drive().GetAxisSignals(0).fieldbusValues[15], -42);
    EXPECT_EQ(Faults(), "");
}

TEST_F(KeywordScanTest, OutOfRangeBlocksAreModelErrors)
{
    struct SCase
    {
        const char* block;
        std::uint16_t type;
        std::int32_t axis;
        std::uint8_t byte12;
        std::uint8_t order;
        const char* decl;
        const char* fault;
    };
    const SCase cases[] = {
        {"FbusAxis", 124, 5, 1, 0, "", "Model 5, Block: FbusAxis, axis index invalid"},
        {"FbusEntry", 124, 1, 17, 0, "", "Model 5, Block: FbusEntry, fieldbus entry invalid"},
        {"ObsOrder", 50, 0, 0, 9, "", "Model 5, Block: ObsOrder, observer order invalid"},
        {"LoopSignal", 1, 0, 0, 0, "axis1.vl.cmd", "Model 5, Block: LoopSignal, keyword invalid"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.block);
        Bytes extra(100, 0);
        PutDecl(extra, 0, c.decl);
        if (c.type == 50) {
            PutName(extra, 0, "AXIS1.OBS9");
        }
        BlockInfo& info = AddBlock(5, c.block, c.type, extra, 1024, 128);
        Set<std::int32_t>(info.parameters, 8, c.axis);
        info.parameters[12] = c.byte12;
        if (c.type == 50) {
            info.parameters[8] = c.order;
        }
        Drive().LookForUserSpecificKeywords(5, info, c.block);
        EXPECT_NE(Faults().find(c.fault), std::string::npos) << Faults();
    }
    EXPECT_EQ(Find("AXIS1.OBS9.ENABLE"), nullptr);
    EXPECT_EQ(Drive().GetAxisSignals(0).fieldbusValues, (std::array<std::int32_t, 16>{}));
}

}  // namespace
