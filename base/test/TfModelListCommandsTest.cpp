#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CCommandList.h"
#include "CTessaformDrive.h"
#include "CollectingReply.h"
#include "MemoryFile.h"
#include "ModelImage.h"
#include "ModelImageBuilder.h"
#include "ScopedLogCapture.h"
#include "Tessaform/CModel.h"
#include "Tessaform/TfModelListCommands.h"
#include "TfLoader.h"

namespace Tessaform {
using ModelImageBuilder::MakeImage;
using ModelImageBuilder::Record;

namespace {

void SetName(std::vector<std::uint8_t>& bytes, std::size_t i, const std::string& name)
{
    std::memset(Record(bytes, i) + ModelBlockRecord::NAME_OFFSET, 0, 32);
    std::memcpy(Record(bytes, i) + ModelBlockRecord::NAME_OFFSET, name.c_str(), name.size());
}

void SetExtraName(std::vector<std::uint8_t>& bytes, std::size_t i, std::size_t offset, const std::string& name)
{
    std::memcpy(Record(bytes, i) + ModelBlockRecord::EXTRA_OFFSET + offset, name.c_str(), name.size() + 1);
}

// A block of a type with 80 parameter bytes and a full set-up area.
void MakeBlock(std::vector<std::uint8_t>& bytes, std::size_t i, std::int16_t type)
{
    using namespace ModelImageBytes;
    WriteI16(Record(bytes, i) + ModelBlockRecord::TYPE_OFFSET, type);
    WriteU32(Record(bytes, i) + ModelBlockRecord::PARAMETER_BYTES_OFFSET, 80);
    WriteI32(Record(bytes, i) + ModelBlockRecord::EXTRA_BYTES_OFFSET, 280);
}

// A block-model drive with models built from images into slots: each image
// is loaded as the action model and then moved to its slot.
class TfModelListTest : public ::testing::Test
{
protected:
    TfModelListTest() { m_loader.SetUp(m_drive); }

    void Place(std::vector<std::uint8_t> bytes, std::uint8_t slot, const std::string& name)
    {
        std::string text(bytes.begin(), bytes.end());
        MemoryFile file(std::move(text));
        ASSERT_EQ(m_loader.LoadModel(file, 0), 0);
        auto model = std::move(m_drive.Model(0));
        model->m_slot = slot;
        model->m_active = 0;
        model->m_name = name;
        model->m_version = "1.2";
        m_drive.Model(slot) = std::move(model);
    }

    // The reply buffer starts in `number_mode` and must have it again afterwards.
    std::string Run(CCommand& command, std::vector<const char*> arguments, EStatus expected,
                    std::uint8_t operation = CmdOperation::Read, std::uint8_t number_mode = CCharBuf::kModeDecimal)
    {
        CollectingReply reply(64);
        reply.SetNumberFormat(number_mode);
        CCommandRequest request;
        request.operation = operation;
        request.output = &reply;
        request.SetInfo(ObjectData::Info{static_cast<std::uint16_t>(arguments.size()),
                                         arguments.empty() ? nullptr : arguments.data()});
        EXPECT_EQ(command.Execute(request), expected);
        EXPECT_EQ(reply.GetSignedMode(), number_mode);
        reply << 255U;
        const std::string text = reply.Text();
        CollectingReply sample;
        sample.SetNumberFormat(number_mode);
        sample << 255U;
        const std::string after = sample.Text();
        EXPECT_EQ(text.substr(text.size() - after.size()), after) << "the buffer's number format came back";
        return text.substr(0, text.size() - after.size());
    }

    ScopedLogCapture m_log;
    CTessaformDrive m_drive;
    TfLoader m_loader;
};

}  // namespace

TEST_F(TfModelListTest, BlockListArgumentsAndRows)
{
    std::vector<std::uint8_t> first = MakeImage(2);
    SetName(first, 0, "Gain");
    SetName(first, 1, "Sum");
    Place(first, 1, "First");
    Place(MakeImage(1), 2, "Second");
    TfBlocklistCommand command(m_drive);

    struct Case
    {
        const char* argument;
        EStatus status;
    };
    for (const Case& c : {Case{"9", 4}, Case{"0", 6}, Case{"x", 86}}) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(Run(command, {c.argument}, c.status), "");
    }
    Run(command, {"1", "2"}, 91);
    EXPECT_EQ(Run(command, {"5"}, 0), "No model[5]\r\n");
    EXPECT_EQ(Run(command, {"1"}, 0), "Model: 1\r\n0: Gain\r\n1: Sum\r\n");
    EXPECT_EQ(Run(command, {}, 0),
              "Model: 1\r\n0: Gain\r\n1: Sum\r\nModel: 2\r\n0: B0\r\nNo model[3]\r\nNo model[4]\r\n"
              "No model[5]\r\nNo model[6]\r\nNo model[7]\r\nNo model[8]\r\n");
    Run(command, {}, 3, CmdOperation::Write);
    CCommandRequest without_reply;
    without_reply.operation = CmdOperation::Read;
    EXPECT_EQ(command.Execute(without_reply), 1);
    EXPECT_NE(command.GetFlags() & ATT_NOLIST, 0u);
}

TEST_F(TfModelListTest, ModelInfoListsLoadedRows)
{
    Place(MakeImage(1), 1, "First");
    Place(MakeImage(1), 2, "Second");
    m_drive.Model(2)->m_active = 1;
    TfModelInfoCommand command(m_drive);
    const std::string library = "Tessaform Library Version: 3.003\r\n";
    const std::string one =
        "1: Name(First); Version(1.2); State(Inactive); Library Version(99999999); Library Revision(99999999)\r\n";
    const std::string two =
        "2: Name(Second); Version(1.2); State(Active); Library Version(99999999); Library Revision(99999999)\r\n";
    EXPECT_EQ(Run(command, {}, 0), library + one + two);
    EXPECT_EQ(Run(command, {"2"}, 0), library + two);
    // Decimal numbers on a channel that chose hexadecimal.
    EXPECT_EQ(Run(command, {}, 0, CmdOperation::Read, CCharBuf::kModeHex), library + one + two);
    for (const char* argument : {"3", "0", "9", "x"}) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(Run(command, {argument}, 86), "");
    }
    Run(command, {"1", "2"}, 91);
    Run(command, {}, 3, CmdOperation::Write);
    EXPECT_EQ(command.GetFlags() & ATT_NOLIST, 0u);
    EXPECT_NE(command.GetFlags() & ATT_INFO, 0u);
}

TEST_F(TfModelListTest, LookupTablesAndObserversAreListedOnePerBlock)
{
    std::vector<std::uint8_t> bytes = MakeImage(4);
    MakeBlock(bytes, 0, 39);
    SetName(bytes, 0, "Table1");
    ModelImageBytes::WriteI32(Record(bytes, 0) + ModelBlockRecord::PARAMETERS_OFFSET + 20, 16);
    const std::pair<std::size_t, const char*> names[] = {{36, "T.ARRAY"}, {0, "T.ON"},      {76, "T.MIN"},
                                                         {108, "T.MAX"},  {140, "T.MODON"}, {172, "T.MOD"},
                                                         {204, "T.IN"},   {240, "T.OUT"}};
    for (const auto& [offset, name] : names) {
        SetExtraName(bytes, 0, offset, name);
    }
    MakeBlock(bytes, 1, 119);
    SetName(bytes, 1, "Table2");
    MakeBlock(bytes, 2, 50);
    SetName(bytes, 2, "Obs");
    Record(bytes, 2)[ModelBlockRecord::PARAMETERS_OFFSET + 8] = 3;
    SetExtraName(bytes, 2, 0, "OBS1");
    SetExtraName(bytes, 2, 36, "OBS1.EN");
    SetExtraName(bytes, 2, 68, "OBS1.BW");
    Place(bytes, 1, "First");

    TfLookupTableListCommand tables(m_drive);
    const std::string expected =
        "Table Name:Table1\r\nModel:1\r\nSize:16\r\nArray Parameter:T.ARRAY\r\nOn/Off Parameter:T.ON\r\n"
        "Min Parameter:T.MIN\r\nMax Parameter:T.MAX\r\nModulo On/Off Parameter:T.MODON\r\n"
        "Modulo Value Parameter:T.MOD\r\nTable Input Parameter:T.IN\r\nTable Output Parameter:T.OUT\r\n"
        "Table Name:Table2\r\nModel:1\r\nSize:0\r\nArray Parameter:\r\nOn/Off Parameter:\r\nMin Parameter:\r\n"
        "Max Parameter:\r\nModulo On/Off Parameter:\r\nModulo Value Parameter:\r\nTable Input Parameter:\r\n"
        "Table Output Parameter:";
    EXPECT_EQ(Run(tables, {}, 0), expected);
    EXPECT_EQ(Run(tables, {}, 0), expected);
    EXPECT_EQ(Run(tables, {}, 0, CmdOperation::Read, CCharBuf::kModeHex), expected);

    TfObserverListCommand observers(m_drive);
    EXPECT_EQ(Run(observers, {}, 0),
              "Obs Name:Obs\r\nModel:1\r\nOrder:3\r\nObs Base Name:OBS1\r\nOn/Off Parameter:OBS1.EN\r\n"
              "BW Parameter:OBS1.BW");
}

// The four listings are information keywords with no value on a fieldbus:
// fieldbus type 0, and only the model information is listed.
TEST_F(TfModelListTest, ListingsAreInformationWithoutFieldbusType)
{
    TfBlocklistCommand blocks(m_drive);
    TfModelInfoCommand models(m_drive);
    TfLookupTableListCommand tables(m_drive);
    TfObserverListCommand observers(m_drive);
    struct SCase
    {
        CCommand& command;
        std::uint16_t id;
        const char* name;
        bool listed;
    };
    for (const SCase& c : {SCase{blocks, 673, "TF.BLOCKLIST", false}, SCase{models, 672, "TF.MODELINFO", true},
                           SCase{tables, 674, "TF.LOOKUPTABLELIST", false},
                           SCase{observers, 675, "TF.OBSERVERLIST", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.command.GetId(), c.id);
        EXPECT_EQ(c.command.GetNameString(), c.name);
        EXPECT_EQ(c.command.GetFieldbusType(), 0);
        EXPECT_NE(c.command.GetFlags() & ATT_INFO, 0u);
        EXPECT_EQ((c.command.GetFlags() & ATT_NOLIST) == 0, c.listed);
    }
}

TEST_F(TfModelListTest, EachRunnableBlockGetsAnUnlistedOutputKeyword)
{
    std::vector<std::uint8_t> bytes = MakeImage(200);
    ModelImageBytes::WriteI16(Record(bytes, 0) + ModelBlockRecord::TYPE_OFFSET, 105);
    // The position-command block names axis 1 (a model without an axis is refused).
    ModelImageBytes::WriteI32(Record(bytes, 0) + ModelBlockRecord::PARAMETERS_OFFSET + 4, 1);
    ModelImageBytes::WriteI16(Record(bytes, 1) + ModelBlockRecord::TYPE_OFFSET, 11);
    Place(bytes, 1, "First");
    CCommandList list;
    std::weak_ptr<CModel> model = m_drive.Model(1);
    RegisterModelBlockOutputKeywords(list, m_drive.Model(1));
    EXPECT_EQ(model.use_count(), 1);

    for (int i = 0; i < 200; ++i) {
        const std::string name = "TF.MODEL1.BLOCK" + std::to_string(i) + ".OUTPUT";
        const CExpected<CCommand*> found = list.FindCommand(name);
        ASSERT_EQ(found.GetStatus(), 0) << name;
        CCommand& command = *found.Value();
        EXPECT_NE(command.GetFlags() & ATT_NOLIST, 0u);
        EXPECT_NE(command.GetFlags() & ATT_RECORDABLE, 0u);
        EXPECT_NE(command.GetFlags() & ATT_READONLY, 0u);
    }
    EXPECT_NE(list.FindCommand("TF.MODEL1.BLOCK200.OUTPUT").GetStatus(), 0);

    // The integer block reads its cell as a signed 64-bit number, the
    // filter block as a double.
    const TfModelRecord& record = *m_drive.Model(1)->m_loader_record;
    const std::int64_t position = -42;
    std::memcpy(TfLoader::ModelMemory(TfLoader::ExecEntry(record, 0)->outputs), &position, 8);
    const double filtered = 2.5;
    std::memcpy(TfLoader::ModelMemory(TfLoader::ExecEntry(record, 1)->outputs), &filtered, 8);
    CCommand& integer = *list.FindCommand("TF.MODEL1.BLOCK0.OUTPUT").Value();
    CCommand& floating = *list.FindCommand("TF.MODEL1.BLOCK1.OUTPUT").Value();
    EXPECT_EQ(integer.GetFieldbusType(), 1);
    EXPECT_EQ(floating.GetFieldbusType(), 2);
    std::uint64_t value = 0;
    ASSERT_EQ(integer.GetValue(value), 0);
    EXPECT_EQ(static_cast<std::int64_t>(value), -42);
    ASSERT_EQ(floating.GetValue(value), 0);
    EXPECT_EQ(std::bit_cast<double>(value), 2.5);
}

}  // namespace Tessaform
