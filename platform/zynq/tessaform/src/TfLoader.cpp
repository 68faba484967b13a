#include "TfLoader.h"

#include "parse_blocks/CModelTextParser.h"
#include "parse_blocks/CModelXmlParser.h"


#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AssertException.h"
#include "BlockTagCodes.h"
#include "Tessaform/IModelHost.h"
#include "IFile.h"
#include "Log.h"
#include "ModelFormat.h"
#include "Tessaform/CModel.h"
#include "blocks/BlockLibrary.h"
#include "blocks/BlockReferences.h"

namespace {

constexpr const char* TF_LOADER_SOURCE_PATH = "platform/zynq/tessaform/src/TfLoader";

constexpr std::array<const char*, IModelHost::MODEL_SLOTS> SLOT_FILES = {
    "ModelActionFactory", "ModelLoopsFactory1", "ModelLoopsFactory2", "ModelLoopsFactory3",
    "ModelLoopsFactory4", "ModelLoopsUser1",    "ModelLoopsUser2",    "ModelLoopsUser3",
    "ModelLoopsUser4",    "ModelSequencerFactory"};

constexpr EStatus STATUS_INVALID_IMAGE = CmdStatus::UnknownFault;

alignas(8) std::uint8_t g_block_buffer[TfLoader::BlockBufferSize];
TfExecEntry g_staging[Tessaform::CTessaformModelInfo::MAX_BLOCKS];
std::uint16_t g_staging_index[Tessaform::CTessaformModelInfo::MAX_BLOCKS];
// The model memory: the ten model records, then the models' regions.
alignas(8) std::uint8_t g_model_memory[TfLoader::ModelMemorySize];

constexpr std::uint64_t RoundUp8(std::uint64_t value) { return (value + 7U) & ~std::uint64_t{7}; }
// The largest area an execution entry's 16-bit size holds, rounded to 8.
constexpr std::uint64_t MAX_ENTRY_BYTES = std::numeric_limits<std::uint16_t>::max() & ~std::uint64_t{7};

constexpr std::uint32_t RECORDS_BYTES =
    static_cast<std::uint32_t>(RoundUp8(sizeof(TfModelRecord) * TfLoader::MODEL_RECORDS));
static_assert(alignof(TfModelRecord) <= 8 && RECORDS_BYTES < TfLoader::ModelMemorySize);

// Parameter words that hold tables of a block (LOOKUP, LOOKUP_INT,
// GAINTABLE): the block's copy keeps them, the image does not.
struct STableWords
{
    std::int16_t type;
    std::array<std::uint8_t, 5> offsets;
    std::size_t count;
};
constexpr std::array<STableWords, 3> TABLE_WORDS = {{
    {39, {64}, 1},
    {119, {24, 64, 72}, 3},
    {135, {32, 40, 44, 48, 52}, 5},
}};

void ClearTableWords(std::int16_t type, std::uint8_t* parameters, std::size_t size)
{
    for (const STableWords& words : TABLE_WORDS) {
        if (words.type != type) {
            continue;
        }
        for (std::size_t i = 0; i < words.count; ++i) {
            if (words.offsets[i] + 4U <= size) {
                ModelImageBytes::WriteU32(parameters + words.offsets[i], 0);
            }
        }
    }
}

#define TF_LOG_ERROR(...) VRX_LOG(TF_LOADER_SOURCE_PATH, Log::Thread, Log::Error, __VA_ARGS__)
#define TF_LOG_INFO(...) VRX_LOG(TF_LOADER_SOURCE_PATH, Log::Thread, Log::Info, __VA_ARGS__)
#define TF_LOG_DEBUG(...) VRX_LOG(TF_LOADER_SOURCE_PATH, Log::Thread, Log::Debug, __VA_ARGS__)

// Reports a record field of a binary image that is out of range.
EStatus RefuseField(std::size_t record, const char* field)
{
    TF_LOG_ERROR("Model image block[%zu]: invalid %s", record, field);
    return STATUS_INVALID_IMAGE;
}

}  // namespace

TfLoader::TfLoader() : m_block_buffer(g_block_buffer), m_staging(g_staging), m_staging_index(g_staging_index)
{
    BlockTagCodes::Fill();
}

TfLoader::~TfLoader()
{
    BlockTagCodes::Clear();
}

const char* TfLoader::SlotFileName(std::size_t slot)
{
    return slot < SLOT_FILES.size() ? SLOT_FILES[slot] : nullptr;
}

EStatus TfLoader::ReadModelFile(IFile& file, std::uint8_t slot)
{
    EStatus status = file.Open(IFile::ModeRead, false);
    if (status != STATUS_SUCCESS) {
        TF_LOG_ERROR("Model file, Open Failed[%d]", status);
        return status;
    }
    ModelFormatInfo format;
    status = DetectModelFormat(file, format);
    if (status != STATUS_SUCCESS) {
        file.Close(true);
        return status;
    }
    if (!format.textModel) {
        std::uint32_t size = 0;
        status = file.GetSize(size);
        if (status != STATUS_SUCCESS) {
            TF_LOG_ERROR("Can't read model file size. Status[%d]", status);
            file.Close(true);
            return status;
        }
        if (size > BlockBufferSize) {
            TF_LOG_ERROR("Can't read model file, Size[%d] > Buffer size[%d]", static_cast<int>(size),
                         static_cast<int>(BlockBufferSize));
            file.Close(true);
            return STATUS_INVALID_IMAGE;
        }
        m_binary_image = true;
        return ReadBinaryModel(file, size);
    }
    std::memset(m_block_buffer, 0, TEXT_MODEL_BYTES);
    m_binary_image = false;
    const ModelImage image(m_block_buffer, TEXT_MODEL_BYTES);
    if (format.classicText) {
        status = CModelTextParser::ParseModel(file, image, m_drive, slot, PARSER_AXIS_LIMIT);
    } else {
        status = CModelXmlParser::ParseModel(file, image, m_drive != nullptr ? m_drive->Model(slot).get() : nullptr,
                                             PARSER_AXIS_LIMIT);
    }
    file.Close(true);
    return status;
}

EStatus TfLoader::ReadBinaryModel(IFile& file, std::uint32_t size)
{
    std::uint8_t* buffer = m_block_buffer;
    const auto read = [&](std::size_t offset, std::size_t count) {
        return file.Read(static_cast<std::uint32_t>(offset), buffer + offset, static_cast<std::uint32_t>(count));
    };
    // The buffer up to the image's size starts zeroed, but for the records
    // that the reads overwrite: the header part now, the rest when the record
    // count is known or a read ends before it.
    const auto zero = [&](std::size_t from, std::size_t to) {
        to = std::min<std::size_t>(to, size);
        if (from < to) {
            std::memset(buffer + from, 0, to - from);
        }
    };
    bool records_pending = true;
    const auto zero_records = [&](std::size_t from) {
        if (records_pending) {
            zero(from, size);
            records_pending = false;
        }
    };
    zero(0, ModelImage::RECORDS_OFFSET);
    const auto fail = [&](EStatus status) {
        zero_records(ModelImage::RECORDS_OFFSET);
        file.Close(true);
        return status;
    };
    EStatus status = read(0, ModelImage::HEADER_SIZE);
    if (status != STATUS_SUCCESS) {
        TF_LOG_ERROR("Can't read model header. Status[%d]", status);
        return fail(status);
    }
    status = read(ModelImage::MODEL_COUNT_OFFSET, 4);
    if (status != STATUS_SUCCESS) {
        TF_LOG_ERROR("Can't read model Count. Status[%d]", status);
        return fail(status);
    }
    status = read(ModelImage::MODEL_LIST_OFFSET, 4 * ModelImage::MODEL_LIST_ENTRIES);
    if (status != STATUS_SUCCESS) {
        TF_LOG_ERROR("Can't read model list. Status[%d]", status);
        return fail(status);
    }
    status = read(ModelImage::BLOCK_COUNT_OFFSET, 4);
    if (status != STATUS_SUCCESS) {
        TF_LOG_ERROR("Can't read model Block count. Status[%d]", status);
        return fail(status);
    }
    // The model count becomes the number of listed models that name a
    // loadable slot; entries past the list's nine are never looked at.
    const ModelImage image = Image();
    const std::int32_t listed =
        std::clamp<std::int32_t>(image.ModelCount(), 0, static_cast<std::int32_t>(ModelImage::MODEL_LIST_ENTRIES));
    std::int32_t models = 0;
    for (std::int32_t i = 0; i < listed; ++i) {
        if (image.ModelListEntry(static_cast<std::size_t>(i)) <= MAX_LISTED_MODEL) {
            ++models;
        }
    }
    ModelImageBytes::WriteI32(buffer + ModelImage::MODEL_COUNT_OFFSET, models);
    status = read(ModelImage::MAX_ORDER_OFFSET, 4);
    if (status != STATUS_SUCCESS) {
        TF_LOG_ERROR("Can't read model max level. Status[%d]", status);
        return fail(status);
    }
    const std::int32_t blocks = image.BlockCount();
    if (blocks < 1) {
        zero_records(ModelImage::RECORDS_OFFSET);
        file.Close(true);
        return STATUS_SUCCESS;
    }
    // The records are read one by one; the first one the file does not hold
    // names itself and its read status. The file is no larger than the
    // buffer, so that read fails at the latest with the record that crosses
    // the buffer's end: that record is read into a scratch record, never
    // past the buffer.
    const std::size_t capacity = image.RecordCapacity();
    const std::size_t in_buffer = std::min(static_cast<std::size_t>(blocks), capacity);
    zero_records(ModelImage::RecordOffset(in_buffer));
    for (std::int32_t i = 0; i < blocks; ++i) {
        const auto index = static_cast<std::size_t>(i);
        EStatus record_status = STATUS_SUCCESS;
        if (index < capacity) {
            record_status = read(ModelImage::RecordOffset(index), ModelBlockRecord::SIZE);
        } else {
            std::array<std::uint8_t, ModelBlockRecord::SIZE> scratch{};
            record_status = file.Read(static_cast<std::uint32_t>(ModelImage::RecordOffset(index)), scratch.data(),
                                      static_cast<std::uint32_t>(scratch.size()));
            if (record_status == STATUS_SUCCESS) {
                zero(ModelImage::RecordOffset(0), size);
                return fail(RefuseField(capacity, "block count"));
            }
        }
        if (record_status != STATUS_SUCCESS) {
            TF_LOG_ERROR("Can't read model block[%d]. Status[%d]", i + 1, record_status);
            zero(ModelImage::RecordOffset(index), size);
            return fail(record_status);
        }
    }
    file.Close(true);
    return CheckBinaryImage();
}

// A binary image comes from outside: every field that later steps use to
// index, copy or wire is checked here, so that no record can make the build
// read or write outside the buffer or the model memory.
EStatus TfLoader::CheckBinaryImage() const
{
    const ModelImage image = Image();
    const auto blocks = static_cast<std::size_t>(image.BlockCount());
    const std::int32_t max_order = image.MaxOrder();
    std::size_t executable = 0;
    for (std::size_t i = 0; i < blocks; ++i) {
        const ModelBlockRecord record = image.Record(i);
        if (!record.NameTerminated()) {
            return RefuseField(i, "name");
        }
        // A parameter area may run past the record's 128 bytes (an observer's
        // matrices); it only has to fit the execution entry's 16-bit size.
        if (RoundUp8(record.ParameterBytes()) > MAX_ENTRY_BYTES) {
            return RefuseField(i, "parameter bytes");
        }
        if (record.ExtraBytes() > static_cast<std::int32_t>(ModelBlockRecord::EXTRA_SIZE)) {
            return RefuseField(i, "extra-data bytes");
        }
        const std::int32_t inputs = record.InputCount();
        if (inputs > static_cast<std::int32_t>(ModelBlockRecord::MAX_PORTS)) {
            return RefuseField(i, "input count");
        }
        if (ModelImageBytes::ReadI32(record.Bytes() + ModelBlockRecord::OUTPUT_COUNT_OFFSET) >
            static_cast<std::int32_t>(ModelBlockRecord::MAX_PORTS)) {
            return RefuseField(i, "output count");
        }
        // Zero inputs are wired as one; negative ones are not wired.
        const std::int32_t wired = inputs == 0 ? 1 : std::max(inputs, 0);
        for (std::int32_t k = 0; k < wired; ++k) {
            const std::int32_t source = record.Source(static_cast<std::size_t>(k));
            if (source < 0) {
                continue;
            }
            if (static_cast<std::size_t>(source) >= blocks) {
                return RefuseField(i, "source");
            }
            if (record.SourcePort(static_cast<std::size_t>(k)) >= static_cast<std::int32_t>(ModelBlockRecord::MAX_PORTS)) {
                return RefuseField(i, "source port");
            }
        }
        if (!ModelBlockRecord::IsExecutableType(record.Type())) {
            continue;
        }
        const std::int32_t order = record.Order();
        if (order < 0 || order > max_order) {
            return RefuseField(i, "execution order");
        }
        ++executable;
    }
    // Executable blocks carry distinct orders: a repeated order would be
    // counted when planning but placed only once when allocating.
    std::vector<std::pair<std::int32_t, std::size_t>> orders;
    orders.reserve(executable);
    for (std::size_t i = 0; i < blocks; ++i) {
        const ModelBlockRecord record = image.Record(i);
        if (ModelBlockRecord::IsExecutableType(record.Type())) {
            orders.emplace_back(record.Order(), i);
        }
    }
    std::sort(orders.begin(), orders.end());
    for (std::size_t k = 1; k < orders.size(); ++k) {
        if (orders[k].first == orders[k - 1].first) {
            return RefuseField(std::max(orders[k].second, orders[k - 1].second), "execution order");
        }
    }
    return STATUS_SUCCESS;
}

std::uint8_t* TfLoader::ModelMemory(std::uint32_t offset) { return g_model_memory + offset; }

TfModelRecord* TfLoader::ModelRecords() const
{
    return std::launder(reinterpret_cast<TfModelRecord*>(g_model_memory));
}

const TfExecEntry* TfLoader::ExecEntry(const TfModelRecord& record, std::size_t k)
{
    return std::launder(
        reinterpret_cast<const TfExecEntry*>(ModelMemory(record.body.regionStart + static_cast<std::uint32_t>(k * EXEC_ENTRY_BYTES))));
}

void TfLoader::SetUp(IModelHost& drive)
{
    m_drive = &drive;
    std::memset(g_model_memory, 0, sizeof(g_model_memory));
    for (std::size_t i = 0; i < MODEL_RECORDS; ++i) {
        auto* record = new (g_model_memory + i * sizeof(TfModelRecord)) TfModelRecord();
        record->index = static_cast<std::uint32_t>(i);
    }
    m_next_free = RECORDS_BYTES;
    m_cumulative_end = RECORDS_BYTES;
    m_loaded_count = 0;
    BlockRef::Reset();
    BlockLibrary::Reset();
}

EStatus TfLoader::LoadModel(IFile& file, std::uint8_t slot)
{
    VRX_ASSERT_AT(m_drive != nullptr && slot < IModelHost::MODEL_SLOTS, TF_LOADER_SOURCE_PATH, __LINE__);
    VRX_ASSERT_AT(m_loaded_count < MAX_LOADED_MODELS, TF_LOADER_SOURCE_PATH, __LINE__);
    auto model = std::make_shared<Tessaform::CModel>(slot, m_drive);
    m_drive->Model(slot) = model;
    EStatus status = ReadModelFile(file, slot);
    if (status != STATUS_SUCCESS) {
        TF_LOG_ERROR("FileRead. Error [%d]", status);
        return status;
    }
    status = BuildModel(Image(), slot);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (model->m_slot_number != slot) {
        TF_LOG_ERROR("Model's slot [%d] is different from expected [%d]", model->m_slot_number, slot);
        return STATUS_INVALID_IMAGE;
    }
    model->m_loaded = 1;
    if (slot == 0) {
        model->m_active = 1;
    }
    ++m_loaded_count;
    return STATUS_SUCCESS;
}

std::vector<std::uint16_t> TfLoader::VisitOrder() const
{
    const auto blocks = static_cast<std::size_t>(
        std::clamp<std::int64_t>(m_image.BlockCount(), 0, static_cast<std::int64_t>(m_image.RecordCapacity())));
    const std::int32_t max_order = m_image.MaxOrder();
    std::vector<std::pair<std::int32_t, std::uint16_t>> orders;
    orders.reserve(blocks);
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::int32_t order = m_image.Record(i).Order();
        if (order >= 0 && order <= max_order) {
            orders.emplace_back(order, static_cast<std::uint16_t>(i));
        }
    }
    std::sort(orders.begin(), orders.end());
    std::vector<std::uint16_t> visit;
    visit.reserve(orders.size());
    for (const auto& [order, index] : orders) {
        visit.push_back(index);
    }
    return visit;
}

// True when no executable record before this one in the visit shares its
// order: of executable blocks with one order only the first is built, in
// planning and in allocation alike.
bool TfLoader::IsFirstOfItsOrder(const std::vector<std::uint16_t>& visit, std::size_t position) const
{
    const std::int32_t order = m_image.Record(visit[position]).Order();
    for (std::size_t k = position; k-- > 0;) {
        const ModelBlockRecord before = m_image.Record(visit[k]);
        if (before.Order() != order) {
            break;
        }
        if (ModelBlockRecord::IsExecutableType(before.Type())) {
            return false;
        }
    }
    return true;
}

EStatus TfLoader::BuildModel(const ModelImage& image, std::uint8_t slot)
{
    VRX_ASSERT_AT(m_drive != nullptr && slot < IModelHost::MODEL_SLOTS && m_drive->Model(slot), TF_LOADER_SOURCE_PATH,
                  __LINE__);
    Tessaform::CModel& model = *m_drive->Model(slot);
    m_image = image;
    m_cursor = m_next_free;
    const std::uint32_t first_cursor = m_cursor;
    const std::uint32_t available = (ModelMemorySize - m_cursor) & ~3U;
    m_alloc_end = m_cursor + available;
    TF_LOG_DEBUG("Tessaform Buffer Size: %lu (0x%lX) bytes.", static_cast<unsigned long>(available),
                 static_cast<unsigned long>(available));

    TfModelRecord& record = ModelRecords()[m_loaded_count];
    Region region;
    std::uint32_t cumulative_end = m_cursor;
    if (record.body.regionLength != 0) {
        region = {record.body.regionStart, record.body.regionLength};
        cumulative_end = std::max(m_cursor, region.start + region.length);
    }
    record.body.list0 = &model.m_list0;
    record.body.list1 = &model.m_list1;
    record.body.blockCount = 0;

    m_visit = VisitOrder();
    std::uint16_t planned = 0;
    const EStatus planning = CheckLibraryVersion(slot, planned, cumulative_end, region);
    // A failed plan is answered as such, also when it reserved no region.
    if (planning != STATUS_SUCCESS) {
        return planning;
    }
    if (planned == 0) {
        m_drive->ReportWarning(IModelHost::WARNING_CONFIGURATION, 0,
                               "Model: " + std::to_string(slot + 1) + " contains no executable blocks.");
        return STATUS_SUCCESS;
    }
    std::memset(ModelMemory(region.start), 0, region.length);

    const std::uint32_t table_start = m_cursor;
    m_cursor += static_cast<std::uint32_t>(RoundUp8(std::uint64_t{planned} * EXEC_ENTRY_BYTES));
    std::uint32_t parameter_total = 0;
    std::uint16_t count = 0;
    EStatus status = CheckMemory(parameter_total, count);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    m_next_free = m_cursor;
    record.body.regionStart = table_start;

    m_wired_areas.assign(m_image.RecordCapacity(), {nullptr, 0});
    for (std::uint16_t k = 0; k < count; ++k) {
        if (m_staging_index[k] < m_wired_areas.size()) {
            m_wired_areas[m_staging_index[k]] = {ModelMemory(m_staging[k].parameters), m_staging[k].parameterBytes};
        }
    }
    for (std::uint16_t k = 0; k < count; ++k) {
        const ModelBlockRecord block = m_image.Record(m_staging_index[k]);
        TfExecEntry& entry = m_staging[k];
        const std::uint32_t parameter_bytes = block.ParameterBytes();
        const std::uint32_t state_bytes = block.StateBytes();
        if (std::uint64_t{parameter_bytes} + state_bytes == 0) {
            entry.outputs = ModelImageBytes::ReadU32(block.Bytes() + ModelBlockRecord::OUTPUT_REFERENCE_OFFSET);
        } else {
            // Never past the record's end, whatever a record states.
            const std::size_t copied = std::min<std::size_t>(
                parameter_bytes, ModelBlockRecord::SIZE - ModelBlockRecord::PARAMETERS_OFFSET);
            std::memcpy(ModelMemory(entry.parameters), block.Parameters(), copied);
            std::memset(ModelMemory(entry.parameters) + copied, 0, parameter_bytes - copied);
            if (state_bytes != 0) {
                std::memset(ModelMemory(entry.outputs), 0, state_bytes);
            }
        }
        if (m_binary_image) {
            // Table words of a file name nothing the drive allocated: the
            // block starts without tables.
            ClearTableWords(entry.type, ModelMemory(entry.parameters), parameter_bytes);
        } else {
            // The tables the parsers allocated pass to the block's copy.
            ClearTableWords(entry.type, block.Parameters(), ModelBlockRecord::PARAMETERS_SIZE);
        }
        status = WireBlockInputs(m_image, m_staging_index[k], model.m_default_axis, slot);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        new (ModelMemory(table_start + k * EXEC_ENTRY_BYTES)) TfExecEntry(entry);
        std::vector<std::uint8_t> extra;
        const std::int32_t extra_bytes = block.ExtraBytes();
        if (extra_bytes > 0) {
            const auto size = std::min<std::size_t>(static_cast<std::size_t>(extra_bytes), ModelBlockRecord::EXTRA_SIZE);
            extra.assign(block.Extra(), block.Extra() + size);
        }
        const std::string_view name(block.Name(), strnlen(block.Name(), ModelBlockRecord::NAME_SIZE));
        status = model.AddBlock(k, static_cast<std::uint16_t>(entry.type), name, ModelMemory(entry.parameters),
                                std::move(extra), ModelMemory(entry.outputs), entry.code);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        Tessaform::CTessaformModelInfo::BlockInfo& info = *model.EntryAt(k);
        info.parameterBytes = entry.parameterBytes;
        info.outputBytes = entry.stateBytes != 0 ? entry.stateBytes : entry.parameterBytes;
    }

    record.body.blockCount = count;
    record.body.regionLength = region.length;
    record.body.parameterTotal = parameter_total;
    m_cumulative_end = cumulative_end;
    model.m_loader_record = &record;
    model.m_built_block_count = count;
    for (std::uint16_t k = 0; k < count; ++k) {
        model.m_block_objects[k] = std::make_unique<Tessaform::CBlock>(ExecEntry(record, k));
    }
    TF_LOG_DEBUG("Model Size [0x%x] Cumulative total [0x%x].", cumulative_end - first_cursor, cumulative_end);
    return STATUS_SUCCESS;
}

EStatus TfLoader::CheckLibraryVersion(std::uint8_t slot, std::uint16_t& count, std::uint32_t& cumulative_end,
                                      Region& region)
{
    m_instances.clear();
    count = 0;
    std::uint64_t size = 0;
    Tessaform::CModel& model = *m_drive->Model(slot);
    const std::vector<std::uint16_t>& visit = m_visit;
    bool fieldbus_entered = false;
    for (std::size_t position = 0; position < visit.size(); ++position) {
        const ModelBlockRecord block = m_image.Record(visit[position]);
        const std::int16_t type = block.Type();
        // The slot's one table holds the entries of all its mapping blocks:
        // it is entered once, however many blocks the model has.
        if (type == ModelBlockRecord::TYPE_FIELDBUS_MAPPING) {
            if (!fieldbus_entered) {
                m_drive->RegisterFieldbusEntries(slot);
                fieldbus_entered = true;
            }
            continue;
        }
        if (type == ModelBlockRecord::TYPE_MODEL_INFO) {
            const double version = std::strtod(model.m_lib_version.c_str(), nullptr);
            if (version > std::strtod(TfLibraryVersion, nullptr)) {
                const std::string text = std::string("Firmware supports Tessaform Library Version# ") +
                                         TfLibraryVersion + " Model " + std::to_string(slot) +
                                         " uses Library Version# " + model.m_lib_version +
                                         ". Please update firmware, or delete this model.";
                for (std::uint16_t axis_index = 0; axis_index < IModelHost::AXIS_RECORDS; ++axis_index) {
                    m_drive->ReportFault(IModelHost::FAULT_LIBRARY, axis_index, text, slot);
                }
            }
            continue;
        }
        // The other non-executable kinds are skipped.
        if (!ModelBlockRecord::IsExecutableType(type) || !IsFirstOfItsOrder(visit, position)) {
            continue;
        }
        if (count == Tessaform::CTessaformModelInfo::MAX_BLOCKS) {
            TF_LOG_ERROR("# block_count [%d] > Maximum [%d]", static_cast<int>(count) + 1,
                         static_cast<int>(Tessaform::CTessaformModelInfo::MAX_BLOCKS));
            return CmdStatus::NotEnoughMemory;
        }
        (block.ListSelector() != 0 ? model.m_list1 : model.m_list0).push_back(count);
        ++count;
        size += RoundUp8(block.ParameterBytes()) + RoundUp8(block.StateBytes());
    }
    std::uint64_t needed = RoundUp8(size + std::uint64_t{count} * EXEC_ENTRY_BYTES);
    TF_LOG_INFO("Memory used for model %d is %d bytes", slot,
                static_cast<int>(std::min<std::uint64_t>(needed, 0x7FFFFFFF)));
    if (region.length >= needed) {
        m_cursor = region.start;
        region.length = static_cast<std::uint32_t>(needed);
        return STATUS_SUCCESS;
    }
    needed += 128;
    const std::uint64_t left = m_alloc_end > cumulative_end ? m_alloc_end - cumulative_end : 0;
    if (left < needed) {
        TF_LOG_INFO("Memory needed: [%u] bytes. Memory available: [%u] bytes",
                    static_cast<unsigned>(std::min<std::uint64_t>(needed, 0xFFFFFFFF)), static_cast<unsigned>(left));
        return CmdStatus::NotEnoughMemory;
    }
    std::memset(ModelMemory(region.start), 0, region.length);
    m_cursor = cumulative_end;
    region.start = cumulative_end;
    region.length = static_cast<std::uint32_t>(needed);
    cumulative_end += static_cast<std::uint32_t>(needed);
    return STATUS_SUCCESS;
}

EStatus TfLoader::CheckMemory(std::uint32_t& parameter_total, std::uint16_t& count)
{
    count = 0;
    parameter_total = 0;
    if (m_image.MaxOrder() < 0) {
        return STATUS_SUCCESS;
    }
    const std::vector<std::uint16_t>& visit = m_visit;
    for (std::size_t position = 0; position < visit.size(); ++position) {
        const ModelBlockRecord block = m_image.Record(visit[position]);
        const std::int16_t type = block.Type();
        if (!ModelBlockRecord::IsExecutableType(type) || !IsFirstOfItsOrder(visit, position)) {
            continue;
        }
        if (count == Tessaform::CTessaformModelInfo::MAX_BLOCKS) {
            return CmdStatus::NotEnoughMemory;
        }
        TfExecEntry& entry = m_staging[count];
        entry = TfExecEntry{};
        entry.type = type;
        const std::uint64_t parameter_bytes = RoundUp8(block.ParameterBytes());
        const std::uint64_t state_bytes = RoundUp8(block.StateBytes());
        entry.parameterBytes = static_cast<std::uint16_t>(parameter_bytes);
        entry.stateBytes = static_cast<std::uint16_t>(state_bytes);
        std::uint16_t& instance = m_instances[type];
        entry.code = (static_cast<std::uint32_t>(instance) << 16) | block.SubSample();
        ++instance;
        if (m_cursor + parameter_bytes + state_bytes > m_alloc_end) {
            TF_LOG_ERROR("Memory needed: [%d] bytes. Memory available: [%d] bytes",
                         static_cast<int>(std::min<std::uint64_t>(parameter_bytes + state_bytes, 0x7FFFFFFF)),
                         static_cast<int>(m_alloc_end - m_cursor));
            return CmdStatus::NotEnoughMemory;
        }
        entry.parameters = m_cursor;
        m_cursor += static_cast<std::uint32_t>(parameter_bytes);
        parameter_total += static_cast<std::uint32_t>(parameter_bytes);
        entry.outputs = state_bytes == 0 ? entry.parameters : m_cursor;
        m_cursor += static_cast<std::uint32_t>(state_bytes);
        ModelImageBytes::WriteU32(block.Bytes() + ModelBlockRecord::OUTPUT_REFERENCE_OFFSET, entry.outputs);
        m_staging_index[count] = visit[position];
        ++count;
    }
    return STATUS_SUCCESS;
}
