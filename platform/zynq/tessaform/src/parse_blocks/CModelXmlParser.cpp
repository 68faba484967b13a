#include "CModelXmlParser.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include <tinyxml2.h>

#include "BlockParameters.h"
#include "CParseBlock.h"
#include "Log.h"
#include "ModelUtils.h"
#include "Tessaform/CModel.h"
#include "Utilities.h"

namespace {

constexpr const char* MODEL_XML_PARSER_SOURCE_PATH = "platform/zynq/tessaform/src/parse_blocks/CModelXmlParser";
#define XP_LOG(level, ...) VRX_LOG(MODEL_XML_PARSER_SOURCE_PATH, Log::Thread, level, __VA_ARGS__)

constexpr std::int32_t MAX_PORTS = static_cast<std::int32_t>(ModelBlockRecord::MAX_PORTS);
constexpr std::size_t PREFIX_SIZE = 32;
constexpr std::int32_t KIND_SUBSYSTEM = 1;
constexpr std::int32_t KIND_INPORT = 2;
constexpr std::int32_t KIND_OUTPORT = 3;
constexpr std::int32_t KIND_LIBRARY = 4;
constexpr std::int32_t LAST_ORDER = INT_MAX;

// One block record of a system in working memory.
struct Block
{
    std::array<std::uint8_t, ModelBlockRecord::SIZE> bytes{};
    ModelBlockRecord Record() { return ModelBlockRecord(bytes.data()); }
    std::int32_t Sid() const { return ModelImageBytes::ReadI32(bytes.data() + ModelBlockRecord::SID_OFFSET); }
    std::int32_t Order() const { return ModelImageBytes::ReadI32(bytes.data() + ModelBlockRecord::ORDER_OFFSET); }
};

struct XmlLine
{
    LineEndPoint source;
    std::vector<LineEndPoint> destinations;
};

struct XmlSystem
{
    std::string prefix;
    std::int32_t number = 0;
    std::vector<Block> blocks;
    std::vector<XmlLine> lines;
};

std::int32_t Reference(ModelBlockRecord record) { return record.Parent(); }

std::string BlockName(ModelBlockRecord record) { return std::string(record.Name(), record.NameLength()); }

void SetName(ModelBlockRecord record, std::string_view name)
{
    std::memset(record.Bytes() + ModelBlockRecord::NAME_OFFSET, 0, ModelBlockRecord::NAME_SIZE);
    std::memcpy(record.Bytes() + ModelBlockRecord::NAME_OFFSET, name.data(),
                std::min(name.size(), ModelBlockRecord::NAME_SIZE - 1));
}

void SetTarget(ModelBlockRecord record, std::size_t output, std::int32_t block, std::int32_t port)
{
    record.SetI32(ModelBlockRecord::OUTPUT_TARGET_OFFSET + 4 * output, block);
    record.SetI32(ModelBlockRecord::OUTPUT_TARGET_PORT_OFFSET + 4 * output, port);
}

EStatus ParsePortBlock(const tinyxml2::XMLElement& element, ModelBlockRecord record)
{
    ModelUtils::ResetBlockRecord(record);
    std::uint8_t port[4] = {};
    AttributeDescriptors port_descriptor = {{"Port", ParseType::I32, port, 0}};
    std::int32_t number = 1;
    if (CParseBlock::ReadParameterElements(element, port_descriptor) == STATUS_SUCCESS) {
        number = ModelImageBytes::ReadI32(port);
    }
    record.SetI32(ModelBlockRecord::PORT_NUMBER_OFFSET, number);
    AttributeDescriptors sid = {{"SID", ParseType::I32, record.Bytes() + ModelBlockRecord::PARENT_OFFSET, 0}};
    const EStatus status = CParseBlock::ReadElementAttributes(element, sid);
    if (status == STATUS_SUCCESS && (number < 1 || number > MAX_PORTS)) {
        XP_LOG(Log::Error, "MDL: Port number %d of port block %d out of range", number, Reference(record));
        return CmdStatus::MdlParseFailed;
    }
    return status;
}

EStatus ParseBlockElement(const tinyxml2::XMLElement& element, ModelBlockRecord record, Tessaform::CModel* model,
                          std::uint16_t axis_limit)
{
    ModelUtils::ResetBlockRecord(record);
    const char* type = element.Attribute("BlockType");
    if (type == nullptr) {
        XP_LOG(Log::Error, "MDL: Failed to parse 'xml block type' attribute.");
        return CmdStatus::MdlParseFailed;
    }
    const std::string_view block_type(type);
    if (block_type == "Reference") {
        std::uint8_t code_bytes[2] = {};
        AttributeDescriptors tag = {{"Tag", ParseType::TAG, code_bytes, 0}};
        if (CParseBlock::ReadParameterElements(element, tag) != STATUS_SUCCESS) {
            return STATUS_SUCCESS;
        }
        const std::int16_t code = ModelImageBytes::ReadI16(code_bytes);
        if (BlockParameters::ReadXmlBlock(element, record, code, model, axis_limit) != STATUS_SUCCESS) {
            XP_LOG(Log::Error, "Block type (%d) failed to parse correctly from MDL XML.", code);
            record.SetKind(0);
            return STATUS_SUCCESS;
        }
        record.SetKind(KIND_LIBRARY);
        return STATUS_SUCCESS;
    }
    if (block_type == "SubSystem") {
        record.SetKind(KIND_SUBSYSTEM);
        const char* name = element.Attribute("Name");
        if (name != nullptr) {
            const std::string_view text(name);
            SetName(record, std::string(text.substr(0, PREFIX_SIZE)) + ":");
        }
        AttributeDescriptors ports = {{"Ports", ParseType::PORTS, record.Bytes(), 0}};
        EStatus status = CParseBlock::ReadParameterElements(element, ports);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        const tinyxml2::XMLElement* system = element.FirstChildElement("System");
        if (system == nullptr) {
            XP_LOG(Log::Error, "MDL: SubSystem block [%s] has no system", name != nullptr ? name : "");
            return CmdStatus::MdlParseFailed;
        }
        AttributeDescriptors reference = {
            {"Ref", ParseType::SYSTEM, record.Bytes() + ModelBlockRecord::PARENT_OFFSET, 0}};
        return CParseBlock::ReadElementAttributes(*system, reference);
    }
    if (block_type == "Inport" || block_type == "Outport") {
        const EStatus status = ParsePortBlock(element, record);
        record.SetKind(block_type == "Inport" ? KIND_INPORT : KIND_OUTPORT);
        return status;
    }
    return CmdStatus::MdlParseFailed;
}

EStatus ParseLines(const tinyxml2::XMLElement& system, XmlSystem& target)
{
    const tinyxml2::XMLElement* line = system.FirstChildElement("Line");
    if (line == nullptr) {
        XP_LOG(Log::Info, "MDL: Detected model without any 'line' elements (uncommon).");
        return STATUS_SUCCESS;
    }
    for (; line != nullptr; line = line->NextSiblingElement("Line")) {
        XmlLine read;
        const EStatus status = CParseBlock::ReadLine(*line, read.source, read.destinations);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        target.lines.push_back(std::move(read));
    }
    return STATUS_SUCCESS;
}

EStatus ParseSystemPart(const ModelXmlPart& part, std::vector<XmlSystem>& systems, Tessaform::CModel* model,
                        std::uint16_t axis_limit)
{
    tinyxml2::XMLDocument document;
    if (part.text.empty() || document.Parse(part.text.data(), part.text.size()) != tinyxml2::XML_SUCCESS) {
        return CModelXmlParser::STATUS_NOT_XML;
    }
    const tinyxml2::XMLElement* root = document.FirstChildElement();
    if (root == nullptr) {
        return CModelXmlParser::STATUS_NOT_XML;
    }
    if (!EqualsIgnoreCase(root->Name(), "System")) {
        XP_LOG(Log::Error, "MDL: Failed to parse 'system' element.");
        return CmdStatus::MdlParseFailed;
    }
    XmlSystem system;
    if (part.id != "root") {
        char* end = nullptr;
        const long number = std::strtol(part.id.c_str(), &end, 10);
        if (end == part.id.c_str() || number < INT_MIN || number > INT_MAX) {
            return CmdStatus::InvalidData;
        }
        system.number = static_cast<std::int32_t>(number);
    }
    for (const tinyxml2::XMLElement* element = root->FirstChildElement("Block"); element != nullptr;
         element = element->NextSiblingElement("Block")) {
        Block block;
        const EStatus status = ParseBlockElement(*element, block.Record(), model, axis_limit);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        if (block.Record().Kind() != 0) {
            system.blocks.push_back(block);
        }
    }
    const EStatus status = ParseLines(*root, system);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    systems.push_back(std::move(system));
    return STATUS_SUCCESS;
}

bool PortInRange(std::int32_t port) { return port >= 1 && port <= MAX_PORTS; }

// Gives each library block the sources and destinations its system's lines
// name, in line order. The lines are indexed by block id once, so that each
// block visits only its own connections.
EStatus Wire(XmlSystem& system)
{
    struct Use
    {
        const XmlLine* line;
        const LineEndPoint* destination;
    };
    std::unordered_map<std::int32_t, std::vector<Use>> into;
    std::unordered_map<std::int32_t, std::vector<Use>> out_of;
    for (const XmlLine& line : system.lines) {
        for (const LineEndPoint& destination : line.destinations) {
            into[destination.block].push_back({&line, &destination});
            out_of[line.source.block].push_back({&line, &destination});
        }
    }
    for (Block& block : system.blocks) {
        ModelBlockRecord record = block.Record();
        if (record.Kind() != KIND_LIBRARY) {
            continue;
        }
        std::int32_t incoming = 0;
        if (const auto found = into.find(record.Sid()); found != into.end()) {
            for (const Use& use : found->second) {
                if (!PortInRange(use.destination->port) || ++incoming > MAX_PORTS) {
                    XP_LOG(Log::Error, "MDL: Block [%s] has an input beyond %d", BlockName(record).c_str(), MAX_PORTS);
                    return CmdStatus::MdlParseFailed;
                }
                record.SetSource(static_cast<std::size_t>(use.destination->port - 1), use.line->source.block,
                                 use.line->source.port - 1);
                record.SetInputCount(std::max(record.InputCount(), incoming));
            }
        }
        std::int32_t outgoing = 0;
        if (const auto found = out_of.find(record.Sid()); found != out_of.end()) {
            for (const Use& use : found->second) {
                if (!PortInRange(use.line->source.port) || ++outgoing > MAX_PORTS) {
                    XP_LOG(Log::Error, "MDL: Block [%s] has an output beyond %d", BlockName(record).c_str(), MAX_PORTS);
                    return CmdStatus::MdlParseFailed;
                }
                SetTarget(record, static_cast<std::size_t>(use.line->source.port - 1), use.destination->block,
                          use.destination->port - 1);
                record.SetOutputCount(std::max(record.OutputCount(), outgoing));
            }
        }
    }
    return STATUS_SUCCESS;
}

std::int32_t Count(ModelBlockRecord record, bool inputs)
{
    return std::clamp<std::int32_t>(inputs ? record.InputCount() : record.OutputCount(), 0, MAX_PORTS);
}

const ModelBlockRecord* FindPort(std::vector<Block>& blocks, std::int32_t kind, std::int32_t number,
                                 ModelBlockRecord& found)
{
    for (Block& block : blocks) {
        ModelBlockRecord record = block.Record();
        if (record.Kind() == kind && record.PortNumber() == number) {
            found = record;
            return &found;
        }
    }
    return nullptr;
}

void MergeSubsystem(XmlSystem& root, XmlSystem& sub)
{
    const std::int32_t n = sub.number;
    std::vector<Block> root_blocks = root.blocks;
    ModelBlockRecord port(nullptr);
    // Inputs: a root block's output into the subsystem reaches the blocks
    // that the subsystem's Inport feeds.
    for (Block& x_block : root_blocks) {
        ModelBlockRecord x = x_block.Record();
        for (std::int32_t k = 0; k < Count(x, false); ++k) {
            const auto output = static_cast<std::size_t>(k);
            if (x.OutputTarget(output) != n) {
                continue;
            }
            const std::int32_t q = x.OutputTargetPort(output);
            if (FindPort(sub.blocks, KIND_INPORT, q + 1, port) == nullptr) {
                continue;
            }
            for (Block& y_block : sub.blocks) {
                ModelBlockRecord y = y_block.Record();
                if (y.Kind() != KIND_LIBRARY) {
                    continue;
                }
                for (std::int32_t j = 0; j < Count(y, true); ++j) {
                    if (y.Source(static_cast<std::size_t>(j)) != Reference(port)) {
                        continue;
                    }
                    y.SetSource(static_cast<std::size_t>(j), x.Sid(), k);
                    for (Block& r_block : root.blocks) {
                        ModelBlockRecord r = r_block.Record();
                        if (r.Kind() != KIND_LIBRARY) {
                            continue;
                        }
                        for (std::int32_t m = 0; m < Count(r, false); ++m) {
                            const auto out = static_cast<std::size_t>(m);
                            if (r.OutputTarget(out) == n && r.OutputTargetPort(out) == q) {
                                SetTarget(r, out, y.Sid(), j);
                            }
                        }
                    }
                }
            }
        }
    }
    // Outputs: a root block's input from the subsystem comes from the block
    // that feeds the subsystem's Outport.
    for (Block& x_block : root_blocks) {
        ModelBlockRecord x = x_block.Record();
        for (std::int32_t k = 0; k < Count(x, true); ++k) {
            const auto input = static_cast<std::size_t>(k);
            if (x.Source(input) != n) {
                continue;
            }
            const std::int32_t d = x.SourcePort(input);
            if (FindPort(sub.blocks, KIND_OUTPORT, d + 1, port) == nullptr) {
                continue;
            }
            for (Block& y_block : sub.blocks) {
                ModelBlockRecord y = y_block.Record();
                if (y.Kind() != KIND_LIBRARY) {
                    continue;
                }
                for (std::int32_t j = 0; j < Count(y, false); ++j) {
                    if (y.OutputTarget(static_cast<std::size_t>(j)) != Reference(port)) {
                        continue;
                    }
                    for (Block& r_block : root.blocks) {
                        ModelBlockRecord r = r_block.Record();
                        if (r.Kind() != KIND_LIBRARY) {
                            continue;
                        }
                        for (std::int32_t m = 0; m < Count(r, true); ++m) {
                            const auto in = static_cast<std::size_t>(m);
                            if (r.Source(in) == n && r.SourcePort(in) == d) {
                                r.SetSource(in, y.Sid(), j);
                            }
                        }
                    }
                    SetTarget(y, static_cast<std::size_t>(j), x.Sid(), k);
                }
            }
        }
    }
    for (Block& y_block : sub.blocks) {
        ModelBlockRecord y = y_block.Record();
        if (y.Kind() != KIND_LIBRARY) {
            continue;
        }
        Block copy = y_block;
        const std::string name = (sub.prefix + BlockName(y)).substr(0, PREFIX_SIZE);
        SetName(copy.Record(), name);
        root.blocks.push_back(copy);
    }
}

bool IsDescribing(std::int16_t type)
{
    return type == 65 || type == 70 || type == ModelBlockRecord::TYPE_MODEL_INFO || type == 32767 || type == -1;
}

// One ordering pass over the list; true when nothing changed.
class Orderer
{
public:
    explicit Orderer(std::vector<Block>& list) : m_list(list), m_stamp(list.size(), 0), m_sources(list.size()) {}

    bool Pass()
    {
        // The first entry of each id, and each input's source as an entry.
        std::unordered_map<std::int32_t, std::int32_t> first;
        first.reserve(m_list.size());
        for (std::size_t i = 0; i < m_list.size(); ++i) {
            m_list[i].Record().SetOrder(static_cast<std::int32_t>(10 * (i + 1)));
            first.emplace(m_list[i].Sid(), static_cast<std::int32_t>(i));
        }
        for (std::size_t i = 0; i < m_list.size(); ++i) {
            ModelBlockRecord b = m_list[i].Record();
            m_sources[i].fill(-1);
            for (std::int32_t k = 0; k < Count(b, true); ++k) {
                const std::int32_t source = b.Source(static_cast<std::size_t>(k));
                if (source < 0) {
                    continue;
                }
                if (const auto found = first.find(source); found != first.end()) {
                    m_sources[i][static_cast<std::size_t>(k)] = found->second;
                }
            }
        }
        bool unchanged = true;
        for (std::size_t i = 0; i < m_list.size(); ++i) {
            ModelBlockRecord b = m_list[i].Record();
            if (IsDescribing(b.Type())) {
                b.SetOrder(LAST_ORDER);
                continue;
            }
            if (b.InputCount() <= 0) {
                b.SetOrder(1);
            }
            bool flag = true;
            ++m_visit;
            m_stamp[i] = m_visit;
            Raise(i, b.Sid(), flag);
            if (b.OutputCount() <= 0) {
                b.SetOrder(LAST_ORDER - 1);
            }
            unchanged = unchanged && flag;
        }
        // The entries move with their source indices.
        std::vector<std::size_t> order(m_list.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(),
                         [this](std::size_t a, std::size_t b) { return m_list[a].Order() < m_list[b].Order(); });
        std::vector<Block> sorted;
        sorted.reserve(m_list.size());
        for (const std::size_t i : order) {
            sorted.push_back(m_list[i]);
        }
        m_list.swap(sorted);
        return unchanged;
    }

private:
    // Raises a block's order above its sources and walks on to them; each
    // block is walked once per placement, so a feedback cycle ends.
    void Raise(std::size_t index, std::int32_t key, bool& flag)
    {
        ModelBlockRecord b = m_list[index].Record();
        for (const std::int32_t source : m_sources[index]) {
            if (source < 0) {
                continue;
            }
            const auto c_index = static_cast<std::size_t>(source);
            ModelBlockRecord c = m_list[c_index].Record();
            if (c_index != index && c.Order() >= b.Order()) {
                b.SetOrder(c.Order() == LAST_ORDER ? LAST_ORDER : c.Order() + 1);
                flag = false;
            }
            if (c.Sid() != key && m_stamp[c_index] != m_visit) {
                m_stamp[c_index] = m_visit;
                bool inner = true;
                Raise(c_index, key, inner);
                if (!inner) {
                    flag = false;
                }
            }
        }
    }

    std::vector<Block>& m_list;
    std::vector<std::uint32_t> m_stamp;
    std::vector<std::array<std::int32_t, ModelBlockRecord::MAX_PORTS>> m_sources;
    std::uint32_t m_visit = 0;
};

}  // namespace

EStatus CModelXmlParser::ParseModel(IFile& file, ModelImage image, Tessaform::CModel* model, std::uint16_t axis_limit)
{
    std::vector<ModelXmlPart> parts;
    std::string version;
    const EStatus status = CMdlXml::ParseModelToXmls(file, parts, version);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    return ParseParts(parts, image, model, axis_limit);
}

EStatus CModelXmlParser::ParseParts(const std::vector<ModelXmlPart>& parts, ModelImage image, Tessaform::CModel* model,
                                    std::uint16_t axis_limit)
{
    std::vector<XmlSystem> systems;
    for (const ModelXmlPart& part : parts) {
        const EStatus status = ParseSystemPart(part, systems, model, axis_limit);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    for (XmlSystem& system : systems) {
        if (const EStatus status = Wire(system); status != STATUS_SUCCESS) {
            return status;
        }
    }
    const auto root_it = std::find_if(systems.begin(), systems.end(), [](const XmlSystem& s) { return s.number == 0; });
    if (root_it == systems.end()) {
        XP_LOG(Log::Error, "MDL: Failed to find subsystem.");
        return CmdStatus::MdlParseFailed;
    }
    XmlSystem& root = *root_it;
    std::vector<XmlSystem*> found;
    for (Block& block : root.blocks) {
        ModelBlockRecord record = block.Record();
        if (record.Kind() != KIND_SUBSYSTEM) {
            continue;
        }
        const auto sub = std::find_if(systems.begin(), systems.end(), [&](const XmlSystem& s) {
            return s.number == Reference(record) && &s != &root;
        });
        if (sub == systems.end()) {
            XP_LOG(Log::Error, "MDL: Failed to find subsystem.");
            return CmdStatus::MdlParseFailed;
        }
        sub->prefix = BlockName(record).substr(0, PREFIX_SIZE);
        found.push_back(&*sub);
    }
    for (XmlSystem* sub : found) {
        MergeSubsystem(root, *sub);
    }
    std::vector<Block>& list = root.blocks;
    list.erase(std::remove_if(list.begin(), list.end(), [](Block& b) { return b.Record().Kind() == KIND_SUBSYSTEM; }),
               list.end());
    std::stable_sort(list.begin(), list.end(), [](const Block& a, const Block& b) { return a.Sid() < b.Sid(); });
    std::size_t counted = 0;
    for (Block& block : list) {
        ModelBlockRecord record = block.Record();
        if (record.Kind() == KIND_LIBRARY && record.Type() != ModelBlockRecord::TYPE_MODEL_INFO) {
            ++counted;
        }
    }
    // Only 512 records fit the image, whatever kind they are.
    if (counted > ModelImage::MAX_RECORDS || list.size() > ModelImage::MAX_RECORDS) {
        XP_LOG(Log::Error, "Unexpected number of blocks in root subsystem");
        return CmdStatus::MdlParseFailed;
    }
    Orderer orderer(list);
    bool settled = false;
    for (int pass = 0; pass < MAX_ORDER_PASSES && !settled; ++pass) {
        settled = orderer.Pass();
    }
    if (!settled) {
        XP_LOG(Log::Error, "Failed to sort tessaform blocks, possible infinite loop.");
        return CmdStatus::MdlParseFailed;
    }
    std::unordered_map<std::int32_t, std::int32_t> index_of;
    for (std::size_t i = 0; i < ModelImage::MAX_RECORDS; ++i) {
        ModelBlockRecord record = image.Record(i);
        ModelUtils::ResetBlockRecord(record);
        if (i < list.size()) {
            std::memcpy(record.Bytes(), list[i].bytes.data(), ModelBlockRecord::SIZE);
            record.SetOrder(static_cast<std::int32_t>(i));
            index_of.emplace(record.Sid(), static_cast<std::int32_t>(i));
            record.SetI32(ModelBlockRecord::SID_OFFSET, -1);
        }
    }
    // A connection to an id missing from the final list stays unconnected.
    const auto remap = [&index_of](std::int32_t sid) {
        const auto it = index_of.find(sid);
        return it == index_of.end() ? -1 : it->second;
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        ModelBlockRecord record = image.Record(i);
        for (std::int32_t k = 0; k < Count(record, true); ++k) {
            const auto input = static_cast<std::size_t>(k);
            if (record.Source(input) >= 0) {
                record.SetI32(ModelBlockRecord::SOURCE_OFFSET + 4 * input, remap(record.Source(input)));
            }
        }
        for (std::int32_t k = 0; k < Count(record, false); ++k) {
            const auto output = static_cast<std::size_t>(k);
            if (record.OutputTarget(output) >= 0) {
                record.SetI32(ModelBlockRecord::OUTPUT_TARGET_OFFSET + 4 * output, remap(record.OutputTarget(output)));
            }
        }
    }
    ModelUtils::ResetImageHeader(image);
    ModelImageBytes::WriteI32(image.Bytes() + ModelImage::MODEL_COUNT_OFFSET, 1);
    ModelImageBytes::WriteI32(image.Bytes() + ModelImage::MODEL_LIST_OFFSET, model != nullptr ? model->m_default_axis : 0);
    image.SetBlockCount(static_cast<std::int32_t>(list.size()));
    image.SetMaxOrder(static_cast<std::int32_t>(list.size()));
    if (image.BufferSize() >= ModelImage::WORK_AREA_END) {
        ModelImageBytes::WriteI32(image.Bytes() + ModelImage::SUBSYSTEM_LEVEL_OFFSET, -1);
    }
    return STATUS_SUCCESS;
}
