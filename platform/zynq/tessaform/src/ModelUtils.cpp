#include "ModelUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BlockTagCodes.h"
#include "Log.h"
#include "Utilities.h"

namespace {

constexpr const char* MODEL_UTILS_SOURCE_PATH = "platform/zynq/tessaform/src/ModelUtils";
#define MU_LOG_ERROR(...) VRX_LOG(MODEL_UTILS_SOURCE_PATH, Log::Thread, Log::Error, __VA_ARGS__)

constexpr std::size_t SEARCH_NAME_CHARS = 255;

std::int32_t ParameterI32(const std::uint8_t* area, std::size_t offset)
{
    return ModelImageBytes::ReadI32(area + offset);
}

// Opens the data file named in DataFileName for reading, inside the data
// folder only: the name comes from a model file, so a name that is absolute
// or holds a path separator or ".." opens nothing.
std::FILE* OpenDataFile()
{
    char* name = ModelUtils::DataFileName;
    const void* end = std::memchr(name, '\0', ModelUtils::DATA_FILE_NAME_SIZE);
    if (end == nullptr) {
        return nullptr;
    }
    std::size_t length = static_cast<std::size_t>(static_cast<const char*>(end) - name);
    if (length != 0 && name[length - 1] == '\r') {
        name[--length] = '\0';
    }
    const std::string_view text(name, length);
    if (text.empty() || text.find_first_of("/\\") != std::string_view::npos ||
        text.find("..") != std::string_view::npos) {
        return nullptr;
    }
    std::string path;
    if (const char* folder = std::getenv(ModelUtils::DATA_DIR_SETTING); folder != nullptr && folder[0] != '\0') {
        path = folder;
        path += '/';
    }
    path += text;
    return std::fopen(path.c_str(), "r");
}

void UpperCase(char* line)
{
    for (; *line != '\0'; ++line) {
        const auto c = static_cast<unsigned char>(*line);
        if (c >= 'a' && c <= 'z') {
            *line = static_cast<char>(c - 'a' + 'A');
        }
    }
}

bool IsNumberCharacter(char c) { return c != '\0' && std::strchr("0123456789+-eE.", c) != nullptr; }

// A double cut toward zero to an integer; values no integer holds give 0.
std::int64_t ModelUtilsWholePart(double value)
{
    return std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<std::int64_t>(value) : 0;
}

}  // namespace

bool FindBlockTypeCode(std::string_view tag, std::int16_t& code) { return BlockTagCodes::Find(tag, code); }

namespace ModelUtils {

char DataFileName[DATA_FILE_NAME_SIZE];
char LineBuffer[LINE_BUFFER_SIZE];

void ResetBlockRecord(ModelBlockRecord record)
{
    for (std::size_t k = 0; k < ModelBlockRecord::MAX_PORTS; ++k) {
        record.SetSource(k, -1, -1);
        record.SetI32(ModelBlockRecord::OUTPUT_TARGET_OFFSET + 4 * k, -1);
        record.SetI32(ModelBlockRecord::OUTPUT_TARGET_PORT_OFFSET + 4 * k, -1);
    }
    record.SetInputCount(0);
    record.SetOutputCount(1);
    record.SetI32(ModelBlockRecord::PORT_NUMBER_OFFSET, -1);
    record.SetOrder(-1);
    record.SetI32(ModelBlockRecord::FIXED_ORDER_OFFSET, -1);
    record.Bytes()[ModelBlockRecord::LIST_SELECTOR_OFFSET] = 1;
    record.SetType(-1);
    record.SetKind(0);
    record.SetParameterBytes(0);
    record.SetExtraBytes(0);
    record.SetStateBytes(0);
    record.SetI32(ModelBlockRecord::RESERVED1_OFFSET, -1);
    record.SetI32(ModelBlockRecord::RESERVED2_OFFSET, -1);
    std::memset(record.Parameters(), 0, ModelBlockRecord::PARAMETERS_SIZE);
    record.SetI32(ModelBlockRecord::RESERVED3_OFFSET, 0);
    record.SetI32(ModelBlockRecord::RESERVED4_OFFSET, 0);
    record.SetI32(ModelBlockRecord::SUB_SAMPLE_OFFSET, 0);
    record.SetParent(-1);
}

void ResetImageHeader(ModelImage image)
{
    std::uint8_t* header = image.Bytes();
    std::memset(header, 0, ModelImage::HEADER_SIZE);
    constexpr char VERSION[] = "04.03";
    constexpr char TRUNK[] = "04.03.Trunk";
    std::memcpy(header, VERSION, sizeof VERSION);
    std::memcpy(header + 128, TRUNK, sizeof TRUNK);
    std::memcpy(header + 264, TRUNK, sizeof TRUNK);
    ModelImageBytes::WriteU32(header + 256, 915);
    ModelImageBytes::WriteU32(header + 260, 0x04000001);
}

std::int32_t FindBlockByName(const ModelImage& image, std::string_view name)
{
    const std::int32_t blocks =
        std::min<std::int32_t>(image.BlockCount(), static_cast<std::int32_t>(image.RecordCapacity()));
    std::string search;
    const std::int32_t level = image.SubsystemLevel();
    if (level >= 0) {
        const std::int32_t owner = image.LevelBlock(static_cast<std::size_t>(level));
        if (owner >= 0 && owner < blocks) {
            const ModelBlockRecord subsystem = image.Record(static_cast<std::size_t>(owner));
            search.assign(subsystem.Name(), subsystem.NameLength());
            search += ':';
        }
    }
    search += name;
    if (search.size() > SEARCH_NAME_CHARS) {
        return -1;
    }
    for (std::int32_t i = 0; i < blocks; ++i) {
        const ModelBlockRecord record = image.Record(static_cast<std::size_t>(i));
        if (EqualsIgnoreCase(std::string_view(record.Name(), record.NameLength()), search)) {
            return i;
        }
    }
    return -1;
}

bool IsAxisSourceBlock(std::int16_t type)
{
    return type == 3 || type == 17 || type == 63 || type == 64 || type == 104 || type == 105;
}

EStatus TraceSource(const ModelImage& image, std::int32_t block, std::int32_t port, std::int32_t& out_block,
                    std::int32_t& out_port, std::int32_t& budget)
{
    const std::int32_t blocks =
        std::min<std::int32_t>(image.BlockCount(), static_cast<std::int32_t>(image.RecordCapacity()));
    constexpr auto PORTS = static_cast<std::int32_t>(ModelBlockRecord::MAX_PORTS);
    for (;;) {
        --budget;
        // A link that leaves the records or their ports ends the trace as an
        // exhausted budget does.
        if (budget <= 0 || block < 0 || block >= blocks || port >= PORTS) {
            return STATUS_TRACE_BUDGET;
        }
        const ModelBlockRecord record = image.Record(static_cast<std::size_t>(block));
        switch (record.Kind()) {
        case 1:
            if (port < 0) {
                return STATUS_SUCCESS;
            }
            block = record.OutputTarget(static_cast<std::size_t>(port));
            port = record.OutputTargetPort(static_cast<std::size_t>(port));
            break;
        case 2: {
            const std::int32_t parent = record.Parent();
            const std::int32_t number = record.PortNumber();
            if (parent < 0 || number < 0) {
                return STATUS_TRACE_INPORT;
            }
            if (parent >= blocks || number >= PORTS) {
                return STATUS_TRACE_BUDGET;
            }
            const ModelBlockRecord owner = image.Record(static_cast<std::size_t>(parent));
            block = owner.Source(static_cast<std::size_t>(number));
            port = owner.SourcePort(static_cast<std::size_t>(number));
            break;
        }
        case 3:
            return STATUS_TRACE_OUTPORT;
        case 4:
            out_block = block;
            out_port = port;
            return STATUS_SUCCESS;
        default:
            // A block of no kind drives nothing the loader can wire: not found.
            return STATUS_TRACE_BUDGET;
        }
    }
}

bool ExtractQuotedText(char* destination, std::string_view line, std::size_t size)
{
    if (size == 0) {
        return false;
    }
    destination[0] = '\0';
    const std::size_t open = line.find('"');
    if (open == std::string_view::npos) {
        return true;
    }
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos) {
        return true;
    }
    const std::size_t count = close - open - 1;
    if (count >= size) {
        return false;
    }
    std::memcpy(destination, line.data() + open + 1, count);
    destination[count] = '\0';
    return true;
}

std::size_t WhiteSpaceRun(std::string_view text)
{
    const std::size_t end = text.find_first_not_of(" \t\n\v\f\r");
    return end == std::string_view::npos ? text.size() : end;
}

std::size_t DigitRun(std::string_view text)
{
    const std::size_t end = text.find_first_not_of("0123456789");
    return end == std::string_view::npos ? text.size() : end;
}

bool LineStartsWith(std::string_view line, std::string_view text)
{
    // A plain scan: this runs for every line of a text model, several times.
    std::size_t start = 0;
    while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) {
        ++start;
    }
    if (start == line.size()) {
        return text.empty();
    }
    return line.substr(start).starts_with(text);
}

int CopyKeywordName(std::string_view attribute, int kind, std::size_t length, const char* value,
                    std::string_view wanted, std::uint8_t* field, bool& ok)
{
    constexpr std::size_t FIELD_SIZE = 32;
    ok = true;
    if (!EqualsIgnoreCase(attribute, wanted) || kind != ITEM_TEXT) {
        return 2;
    }
    if (length > FIELD_SIZE) {
        MU_LOG_ERROR("Keyword Name: [%.*s] entered on Constant block too long\r\n",
                     static_cast<int>(attribute.size()), attribute.data());
        ok = false;
        return 0;
    }
    std::memset(field, 0, FIELD_SIZE);
    std::memcpy(field, value, length);
    return 1;
}

void SetKeywordAttributes(std::string_view attribute, int kind, std::string_view units_name,
                          std::uint8_t& units, const KeywordFlagNames& flag_names, double value,
                          std::uint32_t& word)
{
    if (kind != ITEM_NUMBER) {
        return;
    }
    const std::int64_t whole = ModelUtilsWholePart(value);
    const auto x = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(whole)));
    if (EqualsIgnoreCase(attribute, units_name)) {
        units = static_cast<std::uint8_t>(whole);
    }
    // NV, Rec, RO, Unlisted, Integer, TuningParam.
    constexpr int SHIFTS[6] = {0, 4, 1, 2, 3, 5};
    for (std::size_t i = 0; i < flag_names.size(); ++i) {
        if (EqualsIgnoreCase(attribute, flag_names[i])) {
            word |= x << SHIFTS[i];
        }
    }
}

void ResetBiquadCoefficients(std::uint8_t* parameters)
{
    ModelImageBytes::WriteF64(parameters + 32, 1.0);
    for (std::size_t offset = 40; offset <= 64; offset += 8) {
        ModelImageBytes::WriteF64(parameters + offset, 0.0);
    }
}

std::uint16_t ObserverCoefficientCount(std::uint8_t order)
{
    return static_cast<std::uint16_t>(order * (order + 4) + 2);
}

EStatus ReadMatrixGainFile(std::uint8_t* parameters)
{
    std::FILE* file = OpenDataFile();
    if (file == nullptr) {
        MU_LOG_ERROR("Unable to open matrix gain data file [%s]\r\n", DataFileName);
        return CmdStatus::MatrixFile;
    }
    std::int32_t count = ParameterI32(parameters, 4);
    while (std::fgets(LineBuffer, static_cast<int>(LINE_BUFFER_SIZE), file) != nullptr) {
        UpperCase(LineBuffer);
        double values[10];
        const int read = std::sscanf(LineBuffer, "%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\n", &values[0],
                                     &values[1], &values[2], &values[3], &values[4], &values[5], &values[6],
                                     &values[7], &values[8], &values[9]);
        // The area holds eight coefficients; numbers past them are ignored.
        count = std::min<std::int32_t>(read, static_cast<std::int32_t>(MATRIX_COEFFICIENTS));
        for (std::int32_t i = 0; i < count; ++i) {
            ModelImageBytes::WriteF64(parameters + 8 + 8 * i, values[i]);
        }
        long index = 0;
        double value = 0.0;
        if (std::sscanf(LineBuffer, " COEFF[%ld] = %lf", &index, &value) == 2 && index >= 0 &&
            index < static_cast<long>(MATRIX_COEFFICIENTS)) {
            ModelImageBytes::WriteF64(parameters + 8 + 8 * index, value);
            if (count <= index) {
                count = static_cast<std::int32_t>(index + 1);
            }
        }
    }
    ModelImageBytes::WriteI32(parameters + 4, count);
    std::fclose(file);
    return STATUS_SUCCESS;
}

EStatus ReadTableFile(std::uint8_t* parameters)
{
    std::FILE* file = OpenDataFile();
    if (file == nullptr) {
        MU_LOG_ERROR("File [%s] Open error\r\n", DataFileName);
        return CmdStatus::TableFileOpen;
    }
    const auto fail = [&](EStatus status) {
        std::fclose(file);
        return status;
    };
    const std::int32_t mode = ParameterI32(parameters, 8);
    std::int32_t total = 0;
    std::int32_t row = 0;
    std::int32_t first_length = 0;
    std::int32_t second_length = 0;
    std::int32_t count = 0;
    while (std::fgets(LineBuffer, static_cast<int>(LINE_BUFFER_SIZE), file) != nullptr) {
        UpperCase(LineBuffer);
        count = 0;
        const char* position = LineBuffer;
        for (;;) {
            double value = 0.0;
            if (std::sscanf(position, " %lf ", &value) != 1) {
                break;
            }
            // Walk past the number just read: blanks and other characters
            // before it, then its number characters.
            bool in_number = false;
            while (*position != '\0') {
                const char c = *position;
                if (in_number) {
                    if (!IsNumberCharacter(c)) {
                        break;
                    }
                } else if (IsNumberCharacter(c)) {
                    in_number = true;
                }
                ++position;
            }
            ModelImageBytes::WriteF64(parameters + 24 + 8 * total, value);
            ++total;
            ++count;
            if (total > TABLE_VALUES) {
                MU_LOG_ERROR("MDL File [%s] has too mny table entries [%d]\r\n", DataFileName, total);
                return fail(CmdStatus::TableTooMany);
            }
            if (*position == '\0') {
                break;
            }
        }
        if (mode == TABLE_BIQUAD) {
            if (row == 0 && count < 4) {
                MU_LOG_ERROR("Biquad entry count mismatch. File [%s] needs 4 entries in first row\r\n",
                             DataFileName);
                return fail(CmdStatus::TableBiquadRow);
            }
        } else if (mode == TABLE_2D) {
            if (row == 0) {
                first_length = count;
            } else if (row == 1) {
                second_length = count;
            } else if (count != 0 && count != first_length) {
                MU_LOG_ERROR("Biquad entry count mismatch. File [%s] Row [%d], Entries [%d], Entries in Previous "
                             "row [%d]\r\n",
                             DataFileName, row, count, first_length);
                return fail(CmdStatus::Table2dRow);
            }
        } else if (mode == TABLE_PLAIN && row == 0) {
            first_length = count;
        } else if (mode == TABLE_PLAIN && count != first_length) {
            MU_LOG_ERROR("Biquad entry count mismatch. File [%s] Row [%d], Entries [%d], Entries in Previous row "
                         "[%d]\r\n",
                         DataFileName, row, count, first_length);
            return fail(CmdStatus::TableRow);
        }
        ++row;
    }
    std::int32_t rows = row;
    if (mode == TABLE_BIQUAD) {
        rows = row - 1;
    } else if (mode == TABLE_2D) {
        rows = row - 2;
        if (second_length != rows) {
            ModelImageBytes::WriteI32(parameters + 12, rows);
            ModelImageBytes::WriteI32(parameters + 16, count);
            MU_LOG_ERROR("BiquadEntry Count Mismatch. File [%s], Size of row vector [%d], Rows in array [%d]\r\n",
                         DataFileName, second_length, rows);
            return fail(CmdStatus::Table2dRows);
        }
    }
    ModelImageBytes::WriteI32(parameters + 12, rows);
    ModelImageBytes::WriteI32(parameters + 16, count);
    std::fclose(file);
    return STATUS_SUCCESS;
}

}  // namespace ModelUtils
