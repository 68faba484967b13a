// A hardware-description parameter set: an ordered list of typed parameters
// that becomes one binary parameter file. Power-board sets read their rows from
// the power-board table; the control-board set appends its own parameters.
#pragma once

#include "CModelNumber.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace EdsGenerator
{
class CParameter;

using CsvRow = std::vector<std::string>;
using CsvTable = std::vector<CsvRow>;
using ParameterList = std::vector<std::unique_ptr<CParameter>>;

class CParameterFile
{
public:
    virtual ~CParameterFile();

    CParameterFile(const CParameterFile&) = delete;
    CParameterFile& operator=(const CParameterFile&) = delete;

    // 0 control-board factory, 1 power-board factory, 2 power-board updateable.
    virtual std::uint8_t SetKind() const = 0;
    // True for a parameter whose value is individual to each physical board.
    virtual bool IsUnitSpecific(const CParameter& parameter) const = 0;
    virtual std::string SetKeywordName() const;
    virtual std::string ProgramKeywordName() const;

    // The parameters of this set's file, in file order.
    const ParameterList& Parameters() const { return m_parameters; }
    const std::string& SetName() const { return m_set_name; }
    const CModelNumber& Model() const { return m_model; }

    // Index of the header cell equal to the name; throws when there is none.
    int FindColumn(const std::string& name) const;
    // Type code of a data-type name; throws "Invalid type string: " + name.
    static std::int32_t TypeCodeFromName(const std::string& name);

    static std::vector<std::string> ToTexts(const std::vector<std::uint8_t>& values);
    static std::vector<std::string> ToTexts(const std::vector<std::uint32_t>& values);
    // Precision 6: fixed notation with trailing zeros and a trailing point cut;
    // any other precision: fixed notation with exactly that many decimals.
    static std::vector<std::string> ToTexts(const std::vector<double>& values, int precision);

protected:
    // A set without table; the derived set appends its parameters itself.
    CParameterFile(std::string set_name, const CModelNumber& model);
    // A set read from the table: the rows of this set's file, the model's board column.
    CParameterFile(std::string set_name, const CModelNumber& model, const CsvTable& table);

    // Appends a parameter to this set's own list (converting its texts).
    void Add(std::string name, std::int32_t type, std::vector<std::string> values);

private:
    void ReadTable();
    std::string SelectBoardCode() const;
    void CheckArraySize(std::size_t row, const CParameter& parameter) const;
    const std::string& Cell(std::size_t row, int column) const;

    ParameterList m_parameters;
    std::string m_set_name;
    std::string m_xml_name;
    std::string m_macro_name;
    std::string m_print_name;
    std::string m_file_selector;
    int m_header_row = 0;
    CsvTable m_table;
    CModelNumber m_model;
    ParameterList m_reference_parameters;
    std::string m_board_code;
};
} // namespace EdsGenerator
