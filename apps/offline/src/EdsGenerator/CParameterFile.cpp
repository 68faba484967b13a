#include "EdsGenerator/CParameterFile.h"

#include "EdsGenerator/CParameter.h"
#include "EdsGenerator/TextToNumber.h"
#include "ModelCodes.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace EdsGenerator
{
namespace
{
constexpr const char* kAxisCountSize = "AxisCount";

// Splits a value cell at commas; an empty cell gives no values and a comma at
// the very end no empty value.
std::vector<std::string> SplitValues(const std::string& cell)
{
    std::vector<std::string> values;
    std::string::size_type start = 0;
    while (start < cell.size()) {
        const auto comma = cell.find(',', start);
        if (comma == std::string::npos) {
            values.push_back(cell.substr(start));
            break;
        }
        values.push_back(cell.substr(start, comma - start));
        start = comma + 1;
    }
    return values;
}

std::string FormatFixed(double value, int precision)
{
    const int length = std::snprintf(nullptr, 0, "%.*f", precision, value);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%.*f", precision, value);
    text.resize(static_cast<std::size_t>(length));
    return text;
}
} // namespace

CParameterFile::CParameterFile(std::string set_name, const CModelNumber& model)
    : m_set_name(std::move(set_name)),
      m_xml_name(m_set_name + ".xml"),
      m_macro_name(m_set_name + "_UpdateEds.macro"),
      m_print_name(m_set_name + "_PrintEds.txt"),
      m_file_selector(m_set_name),
      m_model(model)
{
}

CParameterFile::CParameterFile(std::string set_name, const CModelNumber& model,
                               const CsvTable& table)
    : CParameterFile(std::move(set_name), model)
{
    m_table = table;
    ReadTable();
}

CParameterFile::~CParameterFile() = default;

std::string CParameterFile::SetKeywordName() const { return "HW.EDSPARAM"; }

std::string CParameterFile::ProgramKeywordName() const { return "HW.PROGRAMEDS"; }

void CParameterFile::Add(std::string name, std::int32_t type, std::vector<std::string> values)
{
    m_parameters.push_back(std::make_unique<CParameter>(std::move(name), type, std::move(values)));
}

int CParameterFile::FindColumn(const std::string& name) const
{
    if (m_table.empty()) {
        std::error_code error;
        const auto cwd = std::filesystem::current_path(error);
        throw std::runtime_error("Failed parsing csv file" + (error ? std::string() : cwd.generic_string()));
    }
    const CsvRow& header = m_table[static_cast<std::size_t>(m_header_row)];
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == name) {
            return static_cast<int>(i);
        }
    }
    throw std::runtime_error("Could not find " + name + " in header row of csv file");
}

std::int32_t CParameterFile::TypeCodeFromName(const std::string& name)
{
    static const std::array<std::pair<const char*, std::int32_t>, 13> kTypes{{
        {"String", TypeString}, {"MacAddress", TypeMacAddress}, {"S8", TypeS8},
        {"S16", TypeS16},       {"S32", TypeS32},               {"S64", TypeS64},
        {"U8", TypeU8},         {"U16", TypeU16},               {"U32", TypeU32},
        {"U64", TypeU64},       {"FixShift", TypeFixShift},     {"Float", TypeFloat},
        {"Double", TypeDouble},
    }};
    for (const auto& [type_name, code] : kTypes) {
        if (name == type_name) {
            return code;
        }
    }
    throw std::runtime_error("Invalid type string: " + name);
}

std::vector<std::string> CParameterFile::ToTexts(const std::vector<std::uint8_t>& values)
{
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const auto value : values) {
        texts.push_back(std::to_string(static_cast<unsigned>(value)));
    }
    return texts;
}

std::vector<std::string> CParameterFile::ToTexts(const std::vector<std::uint32_t>& values)
{
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const auto value : values) {
        texts.push_back(std::to_string(value));
    }
    return texts;
}

std::vector<std::string> CParameterFile::ToTexts(const std::vector<double>& values, int precision)
{
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const auto value : values) {
        std::string text = FormatFixed(value, precision);
        if (precision == 6) {
            while (!text.empty() && text.back() == '0') {
                text.pop_back();
            }
            if (!text.empty() && text.back() == '.') {
                text.pop_back();
            }
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

const std::string& CParameterFile::Cell(std::size_t row, int column) const
{
    static const std::string kEmpty;
    const CsvRow& cells = m_table[row];
    const auto index = static_cast<std::size_t>(column);
    return index < cells.size() ? cells[index] : kEmpty;
}

std::string CParameterFile::SelectBoardCode() const
{
    std::string code = m_model.m_power_code;
    const std::string no_power = ModelCodes::NoPowerStageCode();
    const auto at = code.find(no_power);
    if (at != std::string::npos) {
        code.replace(at, no_power.size(), ModelCodes::NoPowerStageReplacement());
    }
    if (m_model.m_is_central_supply) {
        code = ModelCodes::CentralSupplyBoardCode();
    }
    return code;
}

void CParameterFile::ReadTable()
{
    m_board_code = SelectBoardCode();
    const int board_column = FindColumn(m_board_code);
    const int name_column = FindColumn("Name");
    const int type_column = FindColumn("DataType");
    const int file_column = FindColumn("File");

    for (std::size_t row = static_cast<std::size_t>(m_header_row) + 1; row < m_table.size(); ++row) {
        const std::string& name = Cell(row, name_column);
        if (name.empty()) {
            continue;
        }
        const std::string& file = Cell(row, file_column);
        const std::int32_t type = TypeCodeFromName(Cell(row, type_column));
        const std::string cell = ReplaceAll(ReplaceAll(Cell(row, board_column), " ", ""), "\"", "");
        auto parameter = std::make_unique<CParameter>(name, type, SplitValues(cell));
        if (file == m_file_selector) {
            m_parameters.push_back(std::move(parameter));
            CheckArraySize(row, *m_parameters.back());
        } else {
            m_reference_parameters.push_back(std::move(parameter));
        }
    }
}

void CParameterFile::CheckArraySize(std::size_t row, const CParameter& parameter) const
{
    if (row >= m_table.size()) {
        throw std::runtime_error("Row " + std::to_string(row) + " out of range of table, max rows: " +
                                 std::to_string(m_table.size()));
    }
    const std::string& size_cell = Cell(row, FindColumn("ArraySize"));
    std::int32_t expected = 0;
    if (size_cell == kAxisCountSize) {
        expected = m_model.m_is_central_supply ? 2 : m_model.m_axis_count;
    } else {
        // The count may be the first value of an earlier parameter of this set
        // or of another file of the table; the other files' value wins.
        for (const auto* list : {&m_parameters, &m_reference_parameters}) {
            for (const auto& candidate : *list) {
                if (candidate->Name() == size_cell) {
                    // A referenced parameter without values gives no count.
                    if (!candidate->Values().empty()) {
                        expected = Stoi(candidate->Values().front());
                    }
                    break;
                }
            }
        }
        if (expected == 0) {
            expected = Stoi(size_cell);
        }
    }
    if (expected == 0) {
        throw std::runtime_error("Failed getting ArraySize from csv file for parameter: " +
                                 parameter.Name());
    }
    const auto actual = parameter.Values().size();
    if (expected < 0 || static_cast<std::size_t>(expected) != actual) {
        throw std::runtime_error("Actual array size " + std::to_string(actual) +
                                 " differs from ArraySize column value of " +
                                 std::to_string(expected));
    }
}
} // namespace EdsGenerator
