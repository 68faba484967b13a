#include "GenerateHardwareDescription.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <variant>
#include <vector>

#include "CFlashDriver.h"
#include "CFpgaControlModule.h"
#include "CFpgaGeneralPurposeFake.h"
#include "CFpgaModule.h"
#include "CFpgaRmmFake.h"
#include "CHwInterface.h"
#include "CModelNumber.h"
#include "CParameterFileWriter.h"
#include "EdsGenerator/CEdsGenCtrlParams.h"
#include "EdsGenerator/CParameter.h"
#include "EdsGenerator/CPowerFactoryParams.h"
#include "EdsGenerator/CPowerUpdateableParams.h"
#include "EdsGenerator/PowerBoardTable.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "LoadHexImage.h"
#include "ModelCodes.h"
#include "ParameterFileTypes.h"
#include "PowerBoardAccess.h"

namespace offline
{
namespace
{
constexpr const char* kControlFactoryFile = CSystemInfo::CONTROL_FACTORY_FILE;
constexpr const char* kPowerFactoryFile = CSystemInfo::POWER_FACTORY_FILE;
constexpr const char* kPowerUpdateableFile = CSystemInfo::POWER_UPDATEABLE_FILE;
constexpr const char* kGenerateHardwareDescriptionZeroMac = "00-00-00-00-00-00";

// One record of an FPGA identification image: a number array or a text.
struct SImageRecord
{
    const char* name;
    std::uint8_t type;
    std::variant<std::vector<std::uint64_t>, const char*> value;
};

std::vector<SImageRecord> ControlFpgaRecords(bool ethercat)
{
    using ParamType::String;
    using ParamType::U16;
    using ParamType::U32;
    using ParamType::U64;
    using ParamType::U8;
    using Values = std::vector<std::uint64_t>;
    std::vector<SImageRecord> records{
        {"TYPE", U16, Values{ethercat ? 30U : 40U}},
        {"VER", U32, Values{0x10150001}},
        {"TOP", String, "qtzDualAcTopChip"},
        {"ARCH", String, "\"SERIES7\""},
        {"FLTS#", U8, Values{1}},
    };
    if (ethercat) {
        records.push_back({"ECAT#", U8, Values{1}});
    }
    records.push_back({"RM#", U8, Values{1}});
    records.push_back({"EMM#", U8, Values{2}});
    records.push_back({"SYNCHCAN#", U8, Values{1}});
    if (!ethercat) {
        records.push_back({"NETX#", U8, Values{1}});
    }
    const std::vector<SImageRecord> rest{
        {"CAP#", U8, Values{12}},
        {"CMP#", U8, Values{2}},
        {"IO#", U8, Values{1}},
        {"IOSRC_DIRCTRL", U32, Values{60}},
        {"IOBTS#", U8, Values{28}},
        {"DOP#", U8, Values{1}},
        {"AIN#", U8, Values{2}},
        {"AOUT#", U8, Values{2}},
        {"SMMUART#", U8, Values{2}},
        {"FB#", U8, Values{5}},
        {"FBSEL", U64,
         Values{0xFE00600000000002ULL, 0xFE00600000000002ULL, 0xFE00073FC0307C02ULL, 0xFE00000000006802ULL,
                0xFE00041C80006802ULL}},
        {"SCALE_METH", U8, Values{1}},
        {"COMMUTATION#", U8, Values{2}},
        {"BRK#", U8, Values{2}},
        {"IM#", U8, Values{2}},
        {"EEO#", U8, Values{2}},
    };
    records.insert(records.end(), rest.begin(), rest.end());
    return records;
}

std::vector<SImageRecord> PowerFpgaRecords()
{
    using ParamType::String;
    using ParamType::U16;
    using ParamType::U32;
    using ParamType::U8;
    using Values = std::vector<std::uint64_t>;
    return {
        {"TYPE", U16, Values{31}},
        {"VER", U32, Values{0x10150001}},
        {"TOP", String, "mbusQtz2TopChip"},
        {"ARCH", String, "\"SPARTAN6\""},
        {"ICAP#", U8, Values{1}},
        {"FAN", U8, Values{1}},
        {"REGEN", U8, Values{1}},
        {"INRUSH", U8, Values{0}},
        {"INRUSH_PWM", U8, Values{1}},
        {"FLTS#", U8, Values{1}},
        {"ADCOCTAL#", U8, Values{1}},
        {"ADCTHRESH0", U8, Values{32, 32, 32, 32, 0, 0, 195, 0}},
        {"ADCTHRESH1", U8, Values{38, 38, 38, 38, 0, 0, 0, 0}},
        {"CL#", U8, Values{2}},
        {"PS_PARALLEL#", U8, Values{1}},
        {"STO#", U8, Values{2}},
        {"MON#", U8, Values{1}},
    };
}

// The records as a closed parameter file (head, records, end byte,
// checksum), as two-digit hexadecimal bytes separated by blanks.
std::string ImageText(const std::vector<SImageRecord>& records)
{
    CParameterFileWriter writer;
    EStatus status = writer.WriteHeader(1);
    for (const SImageRecord& record : records) {
        std::vector<std::uint8_t> bytes;
        if (const auto* text = std::get_if<const char*>(&record.value)) {
            bytes.assign(*text, *text + std::strlen(*text) + 1);
        } else {
            const std::uint16_t size = ParamType::ElementSize(record.type);
            for (const std::uint64_t value : std::get<std::vector<std::uint64_t>>(record.value)) {
                for (std::uint16_t b = 0; b < size; ++b) {
                    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
                }
            }
        }
        if (status == STATUS_SUCCESS) {
            status = writer.WriteData(record.name, record.type, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
        }
    }
    const std::uint8_t end = CParameterFileWriter::END_BYTE;
    if (status == STATUS_SUCCESS) {
        status = writer.AppendBytes(&end, 1);
    }
    if (status == STATUS_SUCCESS) {
        status = writer.AppendChecksum();
    }
    if (status != STATUS_SUCCESS) {
        throw std::runtime_error("Failed building an FPGA identification image");
    }
    std::string text;
    char hex[4];
    for (std::uint32_t i = 0; i < writer.GetSize(); ++i) {
        std::snprintf(hex, sizeof(hex), i == 0 ? "%02X" : " %02X", writer.GetData()[i]);
        text += hex;
    }
    return text;
}

void LoadImage(CFpgaModule& window, const std::string& text)
{
    if (LoadHexImage(window, text) != STATUS_SUCCESS) {
        throw std::runtime_error("Failed writing an FPGA identification image");
    }
}

// Stores a power-board description file as the named file of the power
// board's module flash.
bool StorePowerBoardFile(CHwInterface& hw, const std::string& file_name, CParameterFileWriter& writer)
{
    IPowerBoardFiles* files = hw.GetSystemInfo().GetPowerBoard();
    return files != nullptr && files->WriteParameterFile(file_name.c_str(), writer) == STATUS_SUCCESS;
}
} // namespace

std::string ControlFpgaImageText(char fieldbus)
{
    const bool ethercat = fieldbus == ModelCodes::kFieldbusEtherCat || fieldbus == ModelCodes::kFieldbusSystemBus;
    return ImageText(ControlFpgaRecords(ethercat));
}

std::string PowerFpgaImageText()
{
    return ImageText(PowerFpgaRecords());
}

void WriteParameterSet(CHwInterface& hw, const EdsGenerator::CParameterFile& set, const std::string& file_name)
{
    const bool power_file = file_name == kPowerFactoryFile || file_name == kPowerUpdateableFile;
    if (!power_file && file_name != kControlFactoryFile) {
        throw std::runtime_error("Unrecognized file name " + file_name);
    }
    CParameterFileWriter writer;
    if (writer.WriteHeader(1) != STATUS_SUCCESS) {
        throw std::runtime_error("Failed opening CParameterFileWriter object");
    }
    for (const auto& parameter : set.Parameters()) {
        const std::vector<std::uint8_t>& data = parameter->Data();
        // A record the writer refuses (too long a name, no value bytes) is left out.
        (void)writer.WriteData(parameter->Name().c_str(), static_cast<std::uint8_t>(parameter->Type()), data.data(),
                               static_cast<std::uint16_t>(data.size()));
    }
    if (power_file) {
        if (!StorePowerBoardFile(hw, file_name, writer)) {
            throw std::runtime_error("Failed saving PwrFactory");
        }
        return;
    }
    CFlashDriver* flash = hw.GetFlashDriver();
    std::unique_ptr<IFile> file = flash != nullptr ? IFileFactory::CreateFile(*flash, kControlFactoryFile) : nullptr;
    if (!file) {
        throw std::runtime_error("Failed opening ParamCtrlFactory flash file");
    }
    if (writer.WriteFile(*file, false) != STATUS_SUCCESS) {
        throw std::runtime_error("Failed saving ParamCtrlFactory flash file");
    }
}

void GenerateHardwareDescription(CHwInterface& hw, const CModelNumber& model)
{
    const EdsGenerator::CEdsGenCtrlParams control(model, kGenerateHardwareDescriptionZeroMac);
    const EdsGenerator::CPowerFactoryParams power_factory(model, EdsGenerator::PowerBoardTable());
    const EdsGenerator::CPowerUpdateableParams power_updateable(model, EdsGenerator::PowerBoardTable());
    WriteParameterSet(hw, control, kControlFactoryFile);
    WriteParameterSet(hw, power_factory, kPowerFactoryFile);
    WriteParameterSet(hw, power_updateable, kPowerUpdateableFile);
    // The safety option code the safety card takes from the description.
    hw.m_safety_option_code = static_cast<std::uint8_t>(model.m_safety);

    CFpgaControlModule control_window(hw.GetGeneralPurposeFake(), 0, 0);
    LoadImage(control_window, ControlFpgaImageText(model.m_fieldbus));
    const std::unique_ptr<CFpgaModule> power_window = MakePowerFpgaWindow(hw.GetRmmFake());
    LoadImage(*power_window, PowerFpgaImageText());
}
} // namespace offline
