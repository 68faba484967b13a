// The fieldbus parameter table by board: which rows exist, their numbers,
// instances, objects and cyclic descriptors, and the order after the sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "FieldbusParameterTable.h"

namespace {

constexpr std::uint16_t ID_DRV_DIS = 294;
constexpr std::uint16_t ID_DRV_CLRFAULTS = 293;
constexpr std::uint16_t ID_DRV_TYPE = 320;

// A drive with nothing optional: two axes, no lists, no safety card.
SFieldbusBoard PlainDrive()
{
    SFieldbusBoard board;
    board.board_type = 2;
    board.fieldbus_type = 0;
    board.axis_count = 2;
    return board;
}

std::vector<FieldbusParameter> Build(const SFieldbusBoard& board)
{
    CFieldbusTable table;
    BuildFieldbusParameterTable(table, board);
    return table.Entries();
}

std::vector<const FieldbusParameter*> RowsOf(const std::vector<FieldbusParameter>& rows, std::uint16_t id)
{
    std::vector<const FieldbusParameter*> found;
    for (const FieldbusParameter& row : rows) {
        if (row.keyword_id == id) {
            found.push_back(&row);
        }
    }
    return found;
}

std::set<std::uint16_t> Numbers(const std::vector<FieldbusParameter>& rows)
{
    std::set<std::uint16_t> numbers;
    for (const FieldbusParameter& row : rows) {
        numbers.insert(row.parameter_number);
    }
    return numbers;
}

TEST(FieldbusParameterTableTest, ListRowsAreNumberedByElement)
{
    SFieldbusBoard board = PlainDrive();
    board.analog_inputs = {1, 2};
    board.brake_count = 1;
    board.capture_count = 5;
    const std::vector<FieldbusParameter> rows = Build(board);

    const auto values = RowsOf(rows, 4);  // AIN#.VALUE
    ASSERT_EQ(values.size(), 2u);
    for (std::uint16_t n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const FieldbusParameter& row = *values[n - 1U];
        EXPECT_EQ(row.instance, n);
        EXPECT_EQ(row.parameter_number, 23100 + n - 1);
        EXPECT_EQ(row.per_axis, 0);
        EXPECT_EQ(row.cyclic.kind, FieldbusCyclicInfo::READ_BY_MASTER);
        EXPECT_EQ(row.cyclic.is_signed, 1);
        EXPECT_EQ(row.cyclic.wide, 0);
        EXPECT_EQ(row.cyclic.present, 1);
    }

    const std::set<std::uint16_t> numbers = Numbers(rows);
    for (const std::uint16_t present : {3100, 3105}) {
        EXPECT_TRUE(numbers.count(present)) << present;
    }
    for (const std::uint16_t absent : {3101, 3106}) {
        EXPECT_FALSE(numbers.count(absent)) << absent;
    }
    // Capture and compare rows stop at two channels.
    for (const std::uint16_t id : {37, 50}) {  // CAP#.ARM, CMP#.ARM
        std::vector<std::uint16_t> instances;
        for (const FieldbusParameter* row : RowsOf(rows, id)) {
            instances.push_back(row->instance);
        }
        EXPECT_EQ(instances, (std::vector<std::uint16_t>{1, 2})) << id;
    }
    // A power supply has none.
    board.board_type = 40;
    EXPECT_TRUE(RowsOf(Build(board), 37).empty());
}

TEST(FieldbusParameterTableTest, SafetyRowsFollowTheSafetyOption)
{
    const std::set<std::uint16_t> safety_numbers = {3800,  3801,  3802,  3803,  3804,  3805,  10000, 10001,
                                                    10002, 10003, 10004, 10005, 10006, 10008, 10009, 10010,
                                                    10011, 10020, 10040, 10041};
    const struct
    {
        std::uint16_t option;
        std::set<std::uint16_t> expected;
    } cases[] = {
        {0, {10000, 10001, 10002, 10003}},
        {2, {3800, 3802, 3803, 3804, 10002, 10003, 10008}},
        {1,
         {3800, 3801, 3802, 3803, 3804, 3805, 10002, 10003, 10004, 10005, 10006, 10008, 10009, 10010, 10011, 10020,
          10040, 10041}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        SFieldbusBoard board = PlainDrive();
        board.safety_option = c.option;
        board.brake_count = 2;
        std::set<std::uint16_t> found;
        for (const std::uint16_t number : Numbers(Build(board))) {
            if (safety_numbers.count(number)) {
                found.insert(number);
            }
        }
        EXPECT_EQ(found, c.expected);
    }
    SFieldbusBoard board = PlainDrive();
    board.safety_option = 1;
    const std::vector<FieldbusParameter> rows = Build(board);
    const auto status = RowsOf(rows, 1313);  // AXIS#.SAFE.FUNCTIONSTATUS
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0]->per_axis, 1);
    EXPECT_EQ(status[0]->cyclic.kind, FieldbusCyclicInfo::READ_BY_MASTER);
    EXPECT_EQ(status[0]->cyclic.keyword_id, 1313);
    EXPECT_EQ(status[0]->cyclic.wide, 1);
}

TEST(FieldbusParameterTableTest, RegenTemperatureRowsCarryTheirObjects)
{
    const struct
    {
        std::uint8_t fieldbus_type;
        bool sensor;
        bool rows;
    } cases[] = {{2, false, true}, {3, false, true}, {0, false, false}, {4, true, true}, {0, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fieldbus_type) * 10 + (c.sensor ? 1 : 0));
        SFieldbusBoard board = PlainDrive();
        board.fieldbus_type = c.fieldbus_type;
        board.regen_temperature_sensor = c.sensor;
        const std::vector<FieldbusParameter> rows = Build(board);
        for (std::uint16_t k = 0; k < 5; ++k) {
            const auto found = RowsOf(rows, static_cast<std::uint16_t>(867 + k));  // REGEN.TEMP ... UTWTHRESH
            ASSERT_EQ(found.size(), c.rows ? 1u : 0u);
            if (c.rows) {
                EXPECT_EQ(found[0]->parameter_number, 2410 + k);
                EXPECT_EQ(found[0]->ObjectIndex(), 0x3007);
                EXPECT_EQ(found[0]->ObjectSubIndex(), 11 + k);
                EXPECT_EQ(found[0]->MilliUnitMode(), 1);
            }
        }
    }
}

TEST(FieldbusParameterTableTest, BoardListsAndTheirNamedRows)
{
    SFieldbusBoard board = PlainDrive();
    board.digital_io = {{1, 1}, {2, 2}, {7, 3}};
    board.feedbacks = {1, 3};
    board.fieldbus_type = 4;
    board.connector_5 = true;
    // Encoder outputs 2 (no Z output) and 4 (with one): rows of instance 2
    // and 4, numbered by the channel.
    SEeoConfig without_z;
    without_z.Id = CId(2);
    SEeoConfig with_z;
    with_z.Id = CId(4);
    with_z.ZId = 3;
    board.encoder_outputs = {without_z, with_z};
    board.pwm_count = 1;
    std::vector<FieldbusParameter> rows = Build(board);
    const std::set<std::uint16_t> numbers = Numbers(rows);
    // Input 1, output 2, bidirectional 7 with DIO.STATES; feedback 3 with its
    // EtherNet/IP rows; connector 5 gives modes of connectors 1, 2 and 5.
    for (const std::uint16_t present : {20000, 21001, 22006, 2701, 30002, 30522, 3604, 3605, 3606, 32001, 32003, 32028,
                                        32033, 32061, 32063, 42105, 42100}) {
        EXPECT_TRUE(numbers.count(present)) << present;
    }
    for (const std::uint16_t absent : {20001, 21000, 22000, 30001, 30580, 3600, 3601, 32000, 32002, 32026, 32031}) {
        EXPECT_FALSE(numbers.count(absent)) << absent;
    }
    const auto directions = RowsOf(rows, 69);  // EEO#.DIR
    ASSERT_EQ(directions.size(), 2u);
    EXPECT_EQ(directions[0]->instance, 2);
    EXPECT_EQ(directions[1]->instance, 4);
    const auto faults = RowsOf(rows, 381);  // FB#.FAULTS
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults[1]->name, "FB3.FAULTS");
    EXPECT_EQ(RowsOf(rows, 306).at(0)->name, "DRV.RUNTIME");
    // Without digital I/O of kind 3 no DIO rows.
    board.digital_io = {{1, 1}, {2, 2}};
    EXPECT_FALSE(Numbers(Build(board)).count(2701));

    // A single axis: no gantry rows.
    board.axis_count = 1;
    EXPECT_TRUE(RowsOf(Build(board), 339).empty());  // GANTRY.PL.ERR
}

TEST(FieldbusParameterTableTest, SortPutsUnnumberedRowsFirst)
{
    SFieldbusBoard board = PlainDrive();
    board.feedbacks = {1};
    board.monitored_feedbacks = 1;
    CFieldbusTable table;
    BuildFieldbusParameterTable(table, board);
    const std::size_t size = table.Entries().size();
    SortFieldbusTable(table);
    const std::vector<FieldbusParameter>& rows = table.Entries();
    ASSERT_EQ(rows.size(), size);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), &CompareParameterNumber));
    // AXIS#.IL.TFFF, AXIS#.IL.COMPTABLE.DATA and .OUTPUT, AXIS#.VL.TFFF and
    // the four feedback monitors have no number.
    std::size_t unnumbered = 0;
    while (unnumbered < rows.size() && rows[unnumbered].parameter_number == 0) {
        ++unnumbered;
    }
    EXPECT_EQ(unnumbered, 8u);
    ASSERT_GT(rows.size(), unnumbered + 3);
    const struct
    {
        std::uint16_t number;
        std::uint16_t id;
    } first[] = {{2000, ID_DRV_DIS}, {2002, ID_DRV_CLRFAULTS}, {2003, ID_DRV_TYPE}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rows[unnumbered + i].parameter_number, first[i].number);
        EXPECT_EQ(rows[unnumbered + i].keyword_id, first[i].id);
    }
    // The drive's own block and the per-axis block of a drive board.
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const FieldbusParameter& row) { return row.per_axis != 0; }),
              394 + 2 + 2);
    EXPECT_EQ(RecordForInstance({31000, {}}, 2).number, 31001);
}

}  // namespace
