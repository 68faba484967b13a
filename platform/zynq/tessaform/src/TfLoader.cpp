#include "TfLoader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "BlockTagCodes.h"
#include "IFile.h"
#include "Log.h"
#include "ModelFormat.h"

namespace {

constexpr const char* SOURCE_PATH = "platform/zynq/tessaform/src/TfLoader";

constexpr std::array<const char*, TfLoader::MODEL_SLOTS> SLOT_FILES = {
    "ModelActionFactory", "ModelLoopsFactory1", "ModelLoopsFactory2", "ModelLoopsFactory3",
    "ModelLoopsFactory4", "ModelLoopsUser1",    "ModelLoopsUser2",    "ModelLoopsUser3",
    "ModelLoopsUser4",    "ModelSequencerFactory"};

constexpr EStatus STATUS_INVALID_IMAGE = 1;
constexpr EStatus STATUS_UNSUPPORTED = 1;

alignas(8) std::uint8_t g_block_buffer[TfLoader::BlockBufferSize];

#define TF_LOG_ERROR(...) VRX_LOG(SOURCE_PATH, Log::Thread, Log::Error, __VA_ARGS__)

// Reports a record field of a binary image that is out of range.
EStatus RefuseField(std::size_t record, const char* field)
{
    TF_LOG_ERROR("Model image block[%zu]: invalid %s", record, field);
    return STATUS_INVALID_IMAGE;
}

}  // namespace

TfLoader::TfLoader() : m_block_buffer(g_block_buffer)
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

EStatus TfLoader::ReadModelFile(IFile& file, std::uint8_t /*slot*/)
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
        std::memset(m_block_buffer, 0, size);
        return ReadBinaryModel(file);
    }
    // Text models are read by the text and XML parsers, which this loader
    // does not carry yet.
    std::memset(m_block_buffer, 0, TEXT_MODEL_BYTES);
    file.Close(true);
    return STATUS_UNSUPPORTED;
}

EStatus TfLoader::ReadBinaryModel(IFile& file)
{
    std::uint8_t* buffer = m_block_buffer;
    const auto read = [&](std::size_t offset, std::size_t count) {
        return file.Read(static_cast<std::uint32_t>(offset), buffer + offset, static_cast<std::uint32_t>(count));
    };
    const auto fail = [&](EStatus status) {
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
        file.Close(true);
        return STATUS_SUCCESS;
    }
    std::uint32_t file_size = 0;
    status = file.GetSize(file_size);
    if (status != STATUS_SUCCESS) {
        TF_LOG_ERROR("Can't read model file size. Status[%d]", status);
        return fail(status);
    }
    const std::size_t capacity = std::min<std::size_t>(image.RecordCapacity(),
                                                       file_size < ModelImage::RECORDS_OFFSET
                                                           ? 0
                                                           : (file_size - ModelImage::RECORDS_OFFSET) /
                                                                 ModelBlockRecord::SIZE);
    if (static_cast<std::size_t>(blocks) > capacity) {
        return fail(RefuseField(capacity, "block count"));
    }
    for (std::int32_t i = 0; i < blocks; ++i) {
        status = read(ModelImage::RecordOffset(static_cast<std::size_t>(i)), ModelBlockRecord::SIZE);
        if (status != STATUS_SUCCESS) {
            TF_LOG_ERROR("Can't read model block[%d]. Status[%d]", i + 1, status);
            return fail(status);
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
        if (record.ParameterBytes() > ModelBlockRecord::PARAMETERS_SIZE) {
            return RefuseField(i, "parameter bytes");
        }
        if (record.ExtraBytes() > static_cast<std::int32_t>(ModelBlockRecord::EXTRA_SIZE)) {
            return RefuseField(i, "extra-data bytes");
        }
        const std::int32_t inputs = record.InputCount();
        if (inputs > static_cast<std::int32_t>(ModelBlockRecord::MAX_PORTS)) {
            return RefuseField(i, "input count");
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
