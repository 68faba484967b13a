#include "CModelNumber.h"
#include "EdsGenerator/CParameter.h"
#include "EdsGenerator/CParameterFile.h"
#include "EdsTestHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace
{
using namespace EdsGenerator;
using EdsTest::ErrorText;
using EdsTest::Names;
using EdsTest::Values;
using Texts = std::vector<std::string>;

// A table-read set of the file "Mine".
class TableSet : public CParameterFile
{
public:
    TableSet(const CModelNumber& model, const CsvTable& table) : CParameterFile("Mine", model, table) {}
    std::uint8_t SetKind() const override { return 7; }
    bool IsUnitSpecific(const CParameter&) const override { return false; }
};

const CsvRow kHeader{"File", "Name", "DataType", "ArraySize", "Units", "2V03S", "2V06D"};

CModelNumber SingleAxis(const std::string& power_code = "2V03S")
{
    CModelNumber model;
    model.m_is_standard = true;
    model.m_axis_count = 1;
    model.m_power_code = power_code;
    return model;
}

std::string ReadError(const CModelNumber& model, const CsvTable& table)
{
    return ErrorText<std::exception>([&] { TableSet set(model, table); });
}

TEST(EdsParameterFile, ReadsOwnRowsOfTheBoardColumnInRowOrder)
{
    const CsvTable table{
        kHeader,
        {"Mine", "A", "U8", "1", "", " \"1\" ", "9"},
        {"Other", "Count", "U8", "1", "", "2", "3"},
        {"Mine", "", "U8", "1", "", "5", "5"},                 // no name: skipped
        {"Other", "Wrong", "U8", "3", "", "1", "1"},           // other files are not checked
        {"Mine", "B", "U16", "Count", "", "1 , 2", "1"},        // count from the other file
        {"Mine", "C", "U32", "AxisCount", "", "4,", "4,4"},     // trailing comma adds nothing
        {"Mine", "D", "String", "A", "", "x", ""},              // count from an earlier own row
    };
    const TableSet set(SingleAxis(), table);
    EXPECT_EQ(Names(set), (Texts{"A", "B", "C", "D"}));
    EXPECT_EQ(Values(set, "A"), (Texts{"1"}));
    EXPECT_EQ(Values(set, "B"), (Texts{"1", "2"}));
    EXPECT_EQ(Values(set, "C"), (Texts{"4"}));
    EXPECT_EQ(set.Parameters()[1]->Data(), (std::vector<std::uint8_t>{1, 0, 2, 0}));
    EXPECT_EQ(set.SetName(), "Mine");
}

TEST(EdsParameterFile, ReferenceToAnotherFileOverridesTheOwnCount)
{
    const CsvTable table{
        kHeader,
        {"Mine", "N", "U8", "1", "", "3", ""},
        {"Other", "N", "U8", "1", "", "2", ""},
        {"Mine", "Arr", "U8", "N", "", "1,2", ""},
    };
    EXPECT_EQ(Values(TableSet(SingleAxis(), table), "Arr"), (Texts{"1", "2"}));
}

TEST(EdsParameterFile, BoardSelectionForNoPowerStageAndCentralSupply)
{
    const CsvTable table{
        kHeader,
        {"Mine", "ILoopId", "U8", "AxisCount", "", "1", "1,2"},
    };
    const TableSet no_power(SingleAxis("0V00S"), table);
    EXPECT_EQ(Values(no_power, "ILoopId"), (Texts{"1"}));

    CModelNumber supply;
    supply.m_is_central_supply = true;
    supply.m_power_code = "4V20Z";
    const TableSet central(supply, table);
    EXPECT_EQ(Values(central, "ILoopId"), (Texts{"1", "2"}));
}

TEST(EdsParameterFile, TableErrorsHaveTheirTexts)
{
    std::error_code error;
    const std::string cwd = std::filesystem::current_path(error).generic_string();
    EXPECT_EQ(ReadError(SingleAxis(), {}), "Failed parsing csv file" + cwd);

    struct Case
    {
        CsvTable table;
        std::string power_code;
        std::string message;
    };
    const Case cases[] = {
        {{kHeader}, "2V12S", "Could not find 2V12S in header row of csv file"},
        {{{"File", "DataType", "2V03S"}}, "2V03S", "Could not find Name in header row of csv file"},
        {{{"File", "Name", "2V03S"}}, "2V03S", "Could not find DataType in header row of csv file"},
        {{{"Name", "DataType", "2V03S"}}, "2V03S", "Could not find File in header row of csv file"},
        {{{"File", "Name", "DataType", "2V03S"}, {"Mine", "A", "U8", "1"}},
         "2V03S",
         "Could not find ArraySize in header row of csv file"},
        {{kHeader, {"Other", "A", "Int", "1", "", "1", "1"}}, "2V03S", "Invalid type string: Int"},
        {{kHeader, {"Mine", "A", "FixShift", "1", "", "1", "1"}}, "2V03S", "Invalid type"},
        {{kHeader, {"Mine", "A", "U8", "0", "", "1", "1"}},
         "2V03S",
         "Failed getting ArraySize from csv file for parameter: A"},
        {{kHeader, {"Mine", "A", "U8", "1", "", "", "1"}},
         "2V03S",
         "Actual array size 0 differs from ArraySize column value of 1"},
        {{kHeader, {"Mine", "A", "U8", "AxisCount", "", "1,2", "1"}},
         "2V03S",
         "Actual array size 2 differs from ArraySize column value of 1"},
        {{kHeader, {"Mine", "A", "U8", "Missing", "", "1", "1"}}, "2V03S", "invalid stoi argument"},
        {{kHeader, {"Mine", "A", "U8", "99999999999", "", "1", "1"}},
         "2V03S",
         "stoi argument out of range"},
        {{kHeader, {"Mine", "A", "U8", "1", "", "x", "1"}}, "2V03S", "invalid stoul argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ReadError(SingleAxis(c.power_code), c.table), c.message);
    }
}

TEST(EdsParameterFile, ShortRowsReadAsEmptyCells)
{
    const CsvTable table{kHeader, {"Mine", "A", "U8", "1"}};
    EXPECT_EQ(ReadError(SingleAxis(), table),
              "Actual array size 0 differs from ArraySize column value of 1");
}

TEST(EdsParameterFile, TypeCodesAndTextConversions)
{
    const std::pair<const char*, std::int32_t> types[] = {
        {"String", 0}, {"MacAddress", 1}, {"S8", 2},     {"S16", 3},       {"S32", 4},
        {"S64", 5},    {"U8", 6},         {"U16", 7},    {"U32", 8},       {"U64", 9},
        {"FixShift", 10}, {"Float", 11},  {"Double", 12},
    };
    for (const auto& [name, code] : types) {
        EXPECT_EQ(CParameterFile::TypeCodeFromName(name), code) << name;
    }
    EXPECT_EQ(ErrorText([] { CParameterFile::TypeCodeFromName("u8"); }), "Invalid type string: u8");

    EXPECT_EQ(CParameterFile::ToTexts(std::vector<std::uint8_t>{0, 255}), (Texts{"0", "255"}));
    EXPECT_EQ(CParameterFile::ToTexts(std::vector<std::uint32_t>{4294967295u}),
              (Texts{"4294967295"}));
    EXPECT_EQ(CParameterFile::ToTexts(std::vector<double>{100.0, 0.049904, 2.5, 0.0, -273.15}, 6),
              (Texts{"100", "0.049904", "2.5", "0", "-273.15"}));
    EXPECT_EQ(CParameterFile::ToTexts(std::vector<double>{1.5}, 3), (Texts{"1.500"}));
    EXPECT_EQ(CParameterFile::ToTexts(std::vector<double>{0.15538464942397193}, 15),
              (Texts{"0.155384649423972"}));
}
} // namespace
