#include "CModelTextParser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "blocks/BlockOrder.h"
#include "BlockParameters.h"
#include "BlockTagCodes.h"
#include "Tessaform/IModelHost.h"
#include "IFile.h"
#include "Log.h"
#include "ModelUtils.h"
#include "SymbolTable.h"
#include "Tessaform/CModel.h"

namespace {

constexpr const char* MODEL_TEXT_PARSER_SOURCE_PATH = "platform/zynq/tessaform/src/parse_blocks/CModelTextParser";
#define TP_LOG_ERROR(...) VRX_LOG(MODEL_TEXT_PARSER_SOURCE_PATH, Log::Thread, Log::Error, __VA_ARGS__)

constexpr std::size_t NAME_SIZE = ModelBlockRecord::NAME_SIZE;
constexpr std::size_t LONG_TEXT_SIZE = 512;
constexpr std::int32_t MODEL_TEXT_PARSER_MAX_PORTS = static_cast<std::int32_t>(ModelBlockRecord::MAX_PORTS);
constexpr std::int32_t LAST_RECORD = 511;
constexpr std::int32_t TRACE_BUDGET = 64;
constexpr std::int16_t NO_TYPE = 142;
constexpr std::int32_t SUB_SAMPLE_CODES[] = {0, 5, 7, 10, 11, 13, 14, 15};

enum class ModelTextParserEState
{
    SeekSystem,
    InSystem,
    InBlock,
    InLine,
    InPort
};

// The blank-free start of a line.
std::string_view Trimmed(std::string_view line)
{
    const std::size_t start = line.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

using ModelUtils::LineStartsWith;

// A keyword, a blank and a quoted integer: true with the integer.
bool QuotedInteger(std::string_view line, std::string_view keyword, long& value)
{
    const std::string_view rest = Trimmed(line);
    if (!rest.starts_with(keyword) || rest.size() < keyword.size() + 2 || rest[keyword.size()] != ' ') {
        return false;
    }
    const std::string text(rest.substr(keyword.size()));
    return std::sscanf(text.c_str(), " \"%ld\"", &value) == 1;
}

class Parser
{
public:
    Parser(ModelImage image, IModelHost* drive, std::uint8_t slot, std::uint16_t axis_limit)
        : m_image(image)
    {
        m_context.drive = drive;
        m_context.image = image;
        m_context.slot = slot;
        m_context.axisLimit = axis_limit;
        if (drive != nullptr) {
            m_context.model = drive->Model(slot).get();
        }
    }

    EStatus Run(IFile& file);

private:
    ModelBlockRecord Record(std::int32_t index) const { return m_image.Record(static_cast<std::size_t>(index)); }
    std::int32_t Level() const { return ModelImageBytes::ReadI32(m_image.Bytes() + ModelImage::SUBSYSTEM_LEVEL_OFFSET); }
    void SetLevel(std::int32_t level) const
    {
        ModelImageBytes::WriteI32(m_image.Bytes() + ModelImage::SUBSYSTEM_LEVEL_OFFSET, level);
    }
    std::int32_t Depth() const { return ModelImageBytes::ReadI32(m_image.Bytes() + ModelImage::BRACE_DEPTH_OFFSET); }
    void SetDepth(std::int32_t depth) const
    {
        ModelImageBytes::WriteI32(m_image.Bytes() + ModelImage::BRACE_DEPTH_OFFSET, depth);
    }
    std::uint8_t* LevelEntry(std::int32_t level) const
    {
        return m_image.Bytes() + ModelImage::LEVEL_TABLE_OFFSET + 8 * static_cast<std::size_t>(level);
    }
    std::int32_t LevelBlock(std::int32_t level) const { return ModelImageBytes::ReadI32(LevelEntry(level)); }
    std::int32_t LevelDepth(std::int32_t level) const { return ModelImageBytes::ReadI32(LevelEntry(level) + 4); }

    bool ReadLine(std::string_view line);
    bool InBlock(std::string_view line);
    bool InLine(std::string_view line);
    bool OpenLevel();
    bool CompleteRecord();
    bool ParseBlockLine(std::string_view line);
    bool ParseLibraryAttribute(std::string_view line);
    EStatus Finish();
    std::int32_t FindBlock(std::string_view line, bool& ok) const;

    ModelImage m_image;
    BlockParameters::TextContext m_context;
    SymbolTable m_symbols;
    ModelTextParserEState m_state = ModelTextParserEState::SeekSystem;
    std::int32_t m_index = 0;
    std::int32_t m_port_depth = 0;
    std::int32_t m_source = -1;
    std::int32_t m_source_port = -1;
    std::int32_t m_destination = -1;
};

EStatus Parser::Run(IFile& file)
{
    ModelUtils::ResetImageHeader(m_image);
    ModelImageBytes::WriteI32(m_image.Bytes() + ModelImage::MODEL_COUNT_OFFSET, 1);
    ModelImageBytes::WriteI32(m_image.Bytes() + ModelImage::MODEL_LIST_OFFSET, 0);
    SetDepth(0);
    std::memset(Record(0).Parameters(), 0, ModelBlockRecord::PARAMETERS_SIZE);
    m_image.SetBlockCount(0);
    m_image.SetMaxOrder(0);
    SetLevel(-1);

    auto chunk = std::make_unique<char[]>(CModelTextParser::READ_CHUNK);
    auto line_buffer = std::make_unique<char[]>(CModelTextParser::LINE_SIZE);
    const std::unique_ptr<IFile::FgetsContext> context(file.NewFgetsContext(
        chunk.get(), CModelTextParser::READ_CHUNK, line_buffer.get(), CModelTextParser::LINE_SIZE));
    if (!context) {
        return CModelTextParser::STATUS_FAILED;
    }
    bool ok = true;
    while (const char* text = file.Fgets(*context)) {
        if (!ReadLine(std::string_view(text, std::strlen(text)))) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        return CModelTextParser::STATUS_FAILED;
    }
    return Finish();
}

bool Parser::ReadLine(std::string_view line)
{
    std::int32_t depth = Depth();
    if (line.find('{') != std::string_view::npos) {
        ++depth;
    }
    if (line.find('}') != std::string_view::npos) {
        --depth;
    }
    SetDepth(depth);
    if (depth < 0) {
        TP_LOG_ERROR("MDL File Format Invalid - Too many closing braces '}' \r\n");
        return false;
    }
    while (Level() >= 0 && depth < LevelDepth(Level())) {
        m_symbols.PopScope();
        SetLevel(Level() - 1);
    }
    switch (m_state) {
    case ModelTextParserEState::SeekSystem:
        if (LineStartsWith(line, "System {")) {
            m_state = ModelTextParserEState::InSystem;
        }
        return true;
    case ModelTextParserEState::InSystem:
        if (LineStartsWith(line, "Block {")) {
            ModelUtils::ResetBlockRecord(Record(m_index));
            m_state = ModelTextParserEState::InBlock;
        } else if (LineStartsWith(line, "Line {")) {
            m_state = ModelTextParserEState::InLine;
            m_source = m_source_port = m_destination = -1;
        }
        return true;
    case ModelTextParserEState::InBlock:
        return InBlock(line);
    case ModelTextParserEState::InLine:
        return InLine(line);
    case ModelTextParserEState::InPort:
        if (depth < m_port_depth) {
            m_state = ModelTextParserEState::InBlock;
        }
        return true;
    }
    return true;
}

bool Parser::OpenLevel()
{
    const std::int32_t level = Level() + 1;
    if (level >= CModelTextParser::MAX_LEVELS) {
        TP_LOG_ERROR("MDL file bad format -- Data levels [%d] too deep\r\n", level);
        return false;
    }
    SetLevel(level);
    ModelImageBytes::WriteI32(LevelEntry(level), m_index);
    ModelImageBytes::WriteI32(LevelEntry(level) + 4, Depth());
    m_symbols.PushScope();
    return true;
}

bool Parser::InBlock(std::string_view line)
{
    const ModelBlockRecord record = Record(m_index);
    if (LineStartsWith(line, "BlockType")) {
        if (line.find("SubSystem") != std::string_view::npos) {
            if (!OpenLevel()) {
                return false;
            }
            record.SetKind(1);
        }
        if (line.find("Inport") != std::string_view::npos) {
            record.SetKind(2);
        }
        if (line.find("Outport") != std::string_view::npos) {
            record.SetKind(3);
            record.SetInputCount(1);
        }
        if (line.find("Reference") != std::string_view::npos || line.find("Constant") != std::string_view::npos ||
            line.find("Scope") != std::string_view::npos) {
            record.SetKind(4);
        }
        if (line.find("DeadZone") != std::string_view::npos || line.find("Signum") != std::string_view::npos) {
            record.SetKind(4);
            record.SetInputCount(1);
        }
    } else if (LineStartsWith(line, "Line {")) {
        if (!CompleteRecord()) {
            return false;
        }
        m_state = ModelTextParserEState::InLine;
        m_source = m_source_port = m_destination = -1;
        return true;
    } else if (LineStartsWith(line, "Block {")) {
        return CompleteRecord();
    }
    if (LineStartsWith(line, "Port {")) {
        m_port_depth = Depth();
        m_state = ModelTextParserEState::InPort;
    }
    return ParseBlockLine(line);
}

bool Parser::CompleteRecord()
{
    const ModelBlockRecord record = Record(m_index);
    BlockParameters::CompleteTextBlock(record, m_context);
    const std::int32_t level = Level();
    std::int32_t parent = -1;
    if (level >= 0) {
        parent = LevelBlock(level);
        if (parent == m_index) {
            parent = level > 0 ? LevelBlock(level - 1) : -1;
        }
    }
    record.SetParent(parent);
    if (parent >= 0) {
        const ModelBlockRecord owner = Record(parent);
        const std::string owner_name(owner.Name(), owner.NameLength());
        if (owner_name.size() >= NAME_SIZE) {
            TP_LOG_ERROR("MDL File invalid -- Block name [%s] too long. Max = %d\r\n", owner_name.c_str(),
                         static_cast<int>(NAME_SIZE));
            return false;
        }
        const std::string own(record.Name(), record.NameLength());
        const std::string joined = owner_name + ":" + own;
        if (joined.size() > NAME_SIZE - 1) {
            TP_LOG_ERROR("MDL File invalid -- Block name [%s] too long when prepended with %s. Max = %d\r\n",
                         own.c_str(), owner_name.c_str(), static_cast<int>(NAME_SIZE));
            return false;
        }
        std::memset(record.Bytes() + ModelBlockRecord::NAME_OFFSET, 0, NAME_SIZE);
        std::memcpy(record.Bytes() + ModelBlockRecord::NAME_OFFSET, joined.data(), joined.size());
    }
    ++m_index;
    if (m_index > LAST_RECORD) {
        TP_LOG_ERROR("MDL File invalid -- Too many blocks [%d] \r\n", m_index);
        return false;
    }
    m_image.SetBlockCount(std::max(m_image.BlockCount(), m_index));
    ModelUtils::ResetBlockRecord(Record(m_index));
    std::memset(Record(m_index).Bytes() + ModelBlockRecord::NAME_OFFSET, 0, NAME_SIZE);
    return true;
}

bool Parser::ParseBlockLine(std::string_view line)
{
    const ModelBlockRecord record = Record(m_index);
    const std::string text(line);
    long inputs = 0;
    long outputs = 0;
    const int ports = std::sscanf(text.c_str(), " Ports [%ld, %ld]", &inputs, &outputs);
    if (ports >= 1) {
        // A record holds eight inputs and eight outputs.
        if (inputs < 0 || inputs > MODEL_TEXT_PARSER_MAX_PORTS || (ports == 2 && (outputs < 0 || outputs > MODEL_TEXT_PARSER_MAX_PORTS))) {
            TP_LOG_ERROR("MDL File invalid: Ports of block [%s] above %d\r\n", record.Name(), MODEL_TEXT_PARSER_MAX_PORTS);
            return false;
        }
        record.SetInputCount(static_cast<std::int32_t>(inputs));
        if (ports == 2) {
            record.SetOutputCount(static_cast<std::int32_t>(outputs));
        }
    }
    long port = 0;
    if (QuotedInteger(line, "Port", port)) {
        if (port < 1 || port > MODEL_TEXT_PARSER_MAX_PORTS) {
            TP_LOG_ERROR("MDL File invalid: Port [%ld] of block [%s] out of range\r\n", port, record.Name());
            return false;
        }
        record.SetI32(ModelBlockRecord::PORT_NUMBER_OFFSET, static_cast<std::int32_t>(port - 1));
    }
    if (LineStartsWith(line, "Name\t")) {
        char name[NAME_SIZE] = {};
        if (!ModelUtils::ExtractQuotedText(name, line, NAME_SIZE)) {
            TP_LOG_ERROR("MDL File invalid: Name [%s] too long\r\n", std::string(Trimmed(line)).c_str());
            return false;
        }
        std::memset(record.Bytes() + ModelBlockRecord::NAME_OFFSET, 0, NAME_SIZE);
        std::memcpy(record.Bytes() + ModelBlockRecord::NAME_OFFSET, name, std::strlen(name));
    }
    switch (record.Kind()) {
    case 4:
        return ParseLibraryAttribute(line);
    case 1: {
        const bool variables = LineStartsWith(line, "MaskVariables\t");
        const bool values = LineStartsWith(line, "MaskValueString\t");
        if (variables || values) {
            char mask[LONG_TEXT_SIZE] = {};
            if (!ModelUtils::ExtractQuotedText(mask, line, LONG_TEXT_SIZE)) {
                if (variables) {
                    TP_LOG_ERROR("MDL file invalid: MaskVariables [%s] too long\r\n", std::string(Trimmed(line)).c_str());
                } else {
                    TP_LOG_ERROR("MDL file invalid: MaskValueString [%s] too long\r\n",
                                 std::string(Trimmed(line)).c_str());
                }
                return false;
            }
            if (variables) {
                m_symbols.DeclareMaskVariables(mask);
            } else {
                m_symbols.AssignMaskValues(mask);
            }
        }
        return true;
    }
    default:
        return true;
    }
}

bool Parser::ParseLibraryAttribute(std::string_view line)
{
    const ModelBlockRecord record = Record(m_index);
    if (LineStartsWith(line, "Tag\t")) {
        char tag[LONG_TEXT_SIZE] = {};
        if (!ModelUtils::ExtractQuotedText(tag, line, LONG_TEXT_SIZE)) {
            TP_LOG_ERROR("MDL file invalid: Tag [%s] too long\r\n", std::string(Trimmed(line)).c_str());
            return false;
        }
        std::int16_t code = NO_TYPE;
        if (!BlockTagCodes::Find(tag, code)) {
            TP_LOG_ERROR("MDL file invalid: BlockType invalid [%d] for [%s]\r\n", NO_TYPE, tag);
            if (m_context.drive != nullptr) {
                const std::string fault = "Model " + std::to_string(m_context.slot) + ", Block TAG: " + tag +
                                          ", block type does not exist.";
                m_context.drive->ReportFault(1, 0, fault, m_context.slot);
                m_context.drive->ReportFault(1, 1, fault, m_context.slot);
            }
            return false;
        }
        record.SetType(code);
    }
    long value = 0;
    if (QuotedInteger(line, "SubSample", value)) {
        if (std::find(std::begin(SUB_SAMPLE_CODES), std::end(SUB_SAMPLE_CODES), value) == std::end(SUB_SAMPLE_CODES)) {
            TP_LOG_ERROR("MDL file subsample code invalid [%d]\r\n", static_cast<int>(value));
            return false;
        }
        record.SetI32(ModelBlockRecord::SUB_SAMPLE_OFFSET, static_cast<std::int32_t>(value));
    }
    if (QuotedInteger(line, "Order", value) && value == 0) {
        record.Bytes()[ModelBlockRecord::LIST_SELECTOR_OFFSET] = 0;
    }
    if (record.Type() == -1) {
        return true;
    }
    std::string item;
    MdlValue item_value;
    bool quoted = false;
    m_symbols.ReadNumberValue(line, item, item_value, quoted);
    if (item_value.type == MdlValue::INTEGER) {
        item_value.type = MdlValue::NUMBER;
        item_value.number = static_cast<double>(item_value.integer);
    }
    return BlockParameters::ApplyTextItem(record, m_context, line, item, item_value, quoted);
}

std::int32_t Parser::FindBlock(std::string_view line, bool& ok) const
{
    char name[NAME_SIZE + 1] = {};
    ok = ModelUtils::ExtractQuotedText(name, line, NAME_SIZE + 1);
    return ok ? ModelUtils::FindBlockByName(m_image, name) : -1;
}

// A block name in SrcBlock or DstBlock longer than a record's name ends the
// parse; an unknown name is only logged.
bool Parser::InLine(std::string_view line)
{
    if (LineStartsWith(line, "Block {")) {
        m_state = ModelTextParserEState::InBlock;
        return true;
    }
    if (LineStartsWith(line, "Line {")) {
        m_source = m_source_port = m_destination = -1;
        return true;
    }
    bool ok = true;
    if (LineStartsWith(line, "SrcBlock\t")) {
        m_source = FindBlock(line, ok);
        if (ok && m_source < 0) {
            TP_LOG_ERROR("Source block not found.\n");
        }
        return ok;
    }
    if (LineStartsWith(line, "DstBlock\t")) {
        m_destination = FindBlock(line, ok);
        if (ok && m_destination < 0) {
            TP_LOG_ERROR("Destination block not found.\n");
        }
        return ok;
    }
    const std::string text(line);
    long number = 0;
    if (std::sscanf(text.c_str(), " SrcPort %ld ", &number) == 1 && LineStartsWith(line, "SrcPort")) {
        m_source_port = static_cast<std::int32_t>(number - 1);
        return true;
    }
    if (std::sscanf(text.c_str(), " DstPort %ld ", &number) == 1 && LineStartsWith(line, "DstPort") && m_destination >= 0) {
        const ModelBlockRecord destination = Record(m_destination);
        if (number < 1 || number > destination.InputCount()) {
            TP_LOG_ERROR("Illegal input (%d) for block %d.\n", static_cast<int>(number - 1), m_destination);
            return true;
        }
        const auto input = static_cast<std::size_t>(number - 1);
        destination.SetI32(ModelBlockRecord::SOURCE_OFFSET + 4 * input, m_source);
        // An unknown source has no outputs to check the port against.
        if (m_source < 0) {
            return true;
        }
        if (m_source_port < Record(m_source).OutputCount()) {
            destination.SetI32(ModelBlockRecord::SOURCE_PORT_OFFSET + 4 * input, m_source_port);
        } else {
            TP_LOG_ERROR("SrcPort exceeds number of outputs on SrcBlock.\n");
        }
    }
    return true;
}

EStatus Parser::Finish()
{
    // The last block of a model without lines after it is still open.
    BlockParameters::CompleteTextBlock(Record(m_index), m_context);
    const std::int32_t count = m_image.BlockCount() + 1;
    if (count >= static_cast<std::int32_t>(ModelImage::MAX_RECORDS)) {
        TP_LOG_ERROR("MDL File invalid -- Too many blocks [%d]\r\n", m_index);
        return CmdStatus::NvFileIncomplete;
    }
    m_image.SetBlockCount(count);
    for (std::int32_t i = 0; i < count; ++i) {
        const ModelBlockRecord record = Record(i);
        if (record.Kind() != 3) {
            continue;
        }
        const std::int32_t parent = record.Parent();
        if (parent < 0 || parent >= count) {
            TP_LOG_ERROR("ParseError in Outport block (no subsystem)\n");
            continue;
        }
        const std::int32_t port = record.PortNumber();
        if (port < 0 || port >= MODEL_TEXT_PARSER_MAX_PORTS) {
            continue;
        }
        const ModelBlockRecord owner = Record(parent);
        owner.SetI32(ModelBlockRecord::OUTPUT_TARGET_OFFSET + 4 * static_cast<std::size_t>(port), record.Source(0));
        owner.SetI32(ModelBlockRecord::OUTPUT_TARGET_PORT_OFFSET + 4 * static_cast<std::size_t>(port),
                     record.SourcePort(0));
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const ModelBlockRecord record = Record(i);
        if (record.Kind() != 4 || ModelUtils::IsAxisSourceBlock(record.Type())) {
            continue;
        }
        const std::int32_t inputs = std::clamp<std::int32_t>(record.InputCount(), 0, MODEL_TEXT_PARSER_MAX_PORTS);
        for (std::int32_t k = 0; k < inputs; ++k) {
            const auto input = static_cast<std::size_t>(k);
            std::int32_t block = -1;
            std::int32_t port = -1;
            std::int32_t budget = TRACE_BUDGET;
            if (ModelUtils::TraceSource(m_image, record.Source(input), record.SourcePort(input), block, port, budget) ==
                STATUS_SUCCESS) {
                record.SetSource(input, block, port);
            }
        }
    }
    BlockOrder order;
    const std::int32_t highest = order.OrderBlocks(m_image);
    if (highest < 0) {
        TP_LOG_ERROR("MDL File invalid -- Highest level is less than zero\r\n");
        return CmdStatus::NvFileIncomplete;
    }
    m_image.SetMaxOrder(highest);
    return STATUS_SUCCESS;
}

}  // namespace

EStatus CModelTextParser::ParseModel(IFile& file, ModelImage image, IModelHost* drive, std::uint8_t slot,
                                     std::uint16_t axis_limit)
{
    if (image.BufferSize() < ModelImage::WORK_AREA_END) {
        return STATUS_FAILED;
    }
    Parser parser(image, drive, slot, axis_limit);
    return parser.Run(file);
}
