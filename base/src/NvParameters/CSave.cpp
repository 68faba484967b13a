#include "CSave.h"

#include <bit>
#include <cstring>
#include <memory>

#include "CCommand.h"
#include "CCommandList.h"
#include "CFlashDriver.h"
#include "CParameterFileWriter.h"
#include "Checksums.h"
#include "IFile.h"
#include "IFileFactory.h"
#include "IKeywordTable.h"
#include "Log.h"
#include "ParameterFileTypes.h"

namespace NvParameters {

namespace {

constexpr const char* SAVE_LOG_PATH = "base/src/NvParameters/CSave";
constexpr std::uint16_t FILE_VERSION = 1;

void AppendLe(std::vector<std::uint8_t>& bytes, std::uint64_t value, std::uint8_t size)
{
    for (std::uint8_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// Stored type of a keyword data type.
std::uint8_t StoredTypeCode(std::uint8_t data_type, bool& savable)
{
    savable = true;
    switch (data_type) {
    case DataType::S8: case DataType::ArrayS8: return ParamType::S8;
    case DataType::U8: case DataType::ArrayU8: return ParamType::U8;
    case DataType::S16: case DataType::ArrayS16: return ParamType::S16;
    case DataType::U16: case DataType::ArrayU16: return ParamType::U16;
    case DataType::S32: case DataType::ArrayS32: return ParamType::S32;
    case DataType::U32: case DataType::ArrayU32: case DataType::IpAddress: return ParamType::U32;
    case DataType::S64: case DataType::ArrayS64: return ParamType::S64;
    case DataType::U64: case DataType::ArrayU64: return ParamType::U64;
    case DataType::Float: return ParamType::Float;
    case DataType::Double: case DataType::ArrayDouble: return ParamType::Double;
    case DataType::Text: case DataType::ArrayText: return ParamType::String;
    default: savable = false; return 0;
    }
}

// Stored type and element size of a keyword data type (0 size: not savable).
std::uint8_t StoredTypeOf(std::uint8_t data_type, std::uint8_t& size)
{
    bool savable = false;
    const std::uint8_t stored = StoredTypeCode(data_type, savable);
    size = savable ? ParamType::ElementSize(stored) : 0;
    return stored;
}

// A value as its stored bytes; float keywords hand their value over as a double.
void AppendElement(std::vector<std::uint8_t>& bytes, std::uint8_t data_type, std::uint64_t value, std::uint8_t size)
{
    if (data_type == DataType::Float) {
        AppendLe(bytes, std::bit_cast<std::uint32_t>(static_cast<float>(CCommandValue(value).ToDouble())), 4);
    } else {
        AppendLe(bytes, value, size);
    }
}

void AppendText(std::vector<std::uint8_t>& bytes, std::uint64_t value)
{
    const char* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(value));
    if (text != nullptr) {
        bytes.insert(bytes.end(), text, text + std::strlen(text));
    }
    bytes.push_back(0);
}

}  // namespace

CSave::CSave(IKeywordTable& keywords, CCommandList& list, CFlashDriver& flash, CCharBuf* reply)
    : CErrorNotifier(OPERATION, reply), m_keywords(keywords), m_list(list), m_flash(flash)
{
}

EStatus CSave::SerializeValue(CCommand& command, std::uint8_t& stored_type, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    const std::uint8_t data_type = command.GetDataType();
    std::uint8_t size = 0;
    stored_type = StoredTypeOf(data_type, size);
    if (size == 0) {
        return CmdStatus::UnknownFault;
    }
    const bool is_array = data_type == DataType::ArrayS64 || data_type >= DataType::ArrayText;
    if (!is_array) {
        std::uint64_t value = 0;
        const EStatus status = command.GetRawValue(value, 0);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        if (data_type == DataType::Text) {
            AppendText(bytes, value);
        } else {
            AppendElement(bytes, data_type, value, size);
        }
        return STATUS_SUCCESS;
    }
    std::uint16_t first = 0;
    std::uint16_t last = 0;
    EStatus status = command.GetIndexRange(first, last);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (data_type != DataType::ArrayText) {
        bytes.reserve(static_cast<std::size_t>(last - first + 1) * size);
    }
    for (std::uint32_t index = first; index <= last; ++index) {
        std::uint64_t value = 0;
        if (data_type == DataType::ArrayText) {
            status = command.GetValue(value, index);
            if (status == STATUS_SUCCESS) {
                AppendText(bytes, value);
            }
        } else {
            status = command.GetRawValue(value, index);
            if (status == STATUS_SUCCESS) {
                AppendElement(bytes, data_type, value, size);
            }
        }
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    return STATUS_SUCCESS;
}

void CSave::CollectSavedState(IKeywordTable& keywords, CCommandList& list, std::vector<std::uint8_t>& state,
                              std::vector<std::uint8_t>& value)
{
    state.clear();
    const std::vector<IKeywordTable::SKeywordEntry>& table = keywords.GetKeywordTable();
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        CCommand* command = list.GetCommandInstance(table[i].id, table[i].instance);
        if (command == nullptr || !command->IsNvCandidate()) {
            continue;
        }
        std::uint8_t stored_type = 0;
        const EStatus status = SerializeValue(*command, stored_type, value);
        AppendLe(state, i, 4);
        AppendLe(state, status, 2);
        AppendLe(state, value.size(), 4);
        state.insert(state.end(), value.begin(), value.end());
    }
}

EStatus CSave::ValueSize(CCommand& command, std::uint32_t& size)
{
    const std::uint8_t data_type = command.GetDataType();
    std::uint8_t element_size = 0;
    std::uint8_t stored_type = StoredTypeOf(data_type, element_size);
    if (element_size == 0) {
        return CmdStatus::UnknownFault;
    }
    if (data_type == DataType::Text || data_type == DataType::ArrayText) {
        const EStatus status = SerializeValue(command, stored_type, m_value);
        size = static_cast<std::uint32_t>(m_value.size());
        return status;
    }
    if (data_type == DataType::ArrayS64 || data_type > DataType::ArrayText) {
        std::uint16_t first = 0;
        std::uint16_t last = 0;
        const EStatus status = command.GetIndexRange(first, last);
        size = status == STATUS_SUCCESS && first <= last ? (std::uint32_t{last} - first + 1U) * element_size : 0;
        return status;
    }
    // Every other value has the size of its type; it is read only when written.
    size = element_size;
    return STATUS_SUCCESS;
}

EStatus CSave::CalculateSize(bool wide_lengths, std::uint32_t& size)
{
    m_records.clear();
    const std::vector<IKeywordTable::SKeywordEntry>& table = m_keywords.GetKeywordTable();
    // The candidates of each NV order group, in table (name) order.
    std::vector<std::uint32_t> groups[GROUP_COUNT];
    for (std::uint32_t i = 0; i < table.size(); ++i) {
        CCommand* command = m_list.GetCommandInstance(table[i].id, table[i].instance);
        if (command == nullptr || !command->IsNvCandidate() ||
            ((command->GetFlags() & ATT_NV_LAST) != 0) != wide_lengths) {
            continue;
        }
        const std::int32_t group = command->GetNvOrder();
        if (group < 0 || group >= GROUP_COUNT) {
            // A group outside 0 to 4 would never be written: keep it out of the size too.
            ReportStatus(CmdStatus::UnknownFault, table[i].name.c_str(), nullptr, 0);
            m_keyword_status = CmdStatus::UnknownFault;
            continue;
        }
        groups[group].push_back(i);
    }
    const std::uint32_t length_field = wide_lengths ? 4 : 2;
    for (const std::vector<std::uint32_t>& group : groups) {
        for (const std::uint32_t i : group) {
            const std::string& name = table[i].name;
            CCommand& command = *m_list.GetCommandInstance(table[i].id, table[i].instance);
            std::uint32_t value_size = 0;
            EStatus status = name.size() > MAX_NAME_LENGTH ? CmdStatus::UnknownFault : ValueSize(command, value_size);
            if (status == STATUS_SUCCESS && !wide_lengths && value_size > MAX_SMALL_LENGTH) {
                status = command.GetDataType() == DataType::Text ? CmdStatus::UnknownFault : CmdStatus::TooManyValues;
            }
            if (status != STATUS_SUCCESS) {
                // A text or index range that cannot be read ends the
                // calculation: nothing is written and the file saved before stays.
                return status;
            }
            m_records.push_back({i, static_cast<std::uint32_t>(name.size() + 2 + length_field + value_size)});
        }
    }
    size = RecordsSize();
    return STATUS_SUCCESS;
}

std::uint32_t CSave::RecordsSize() const
{
    // The file head, the records, then the end byte and the checksum.
    std::uint64_t total = 4 + 3;
    for (const SRecord& record : m_records) {
        total += record.size;
    }
    return total > 0xFFFFFFFFULL ? 0xFFFFFFFFU : static_cast<std::uint32_t>(total);
}

EStatus CSave::WriteKeyword(CCommand& command, const char* name, std::uint8_t stored_type,
                            CParameterFileWriter& writer, bool wide_lengths)
{
    if (std::strlen(name) > MAX_NAME_LENGTH) {
        return CmdStatus::UnknownFault;
    }
    // Every record of the large file carries a 32-bit length, as its reader expects.
    const std::uint8_t data_type = command.GetDataType();
    const bool is_array = data_type == DataType::ArrayS64 || data_type >= DataType::ArrayText;
    if (!wide_lengths && !is_array) {
        if (m_value.size() > MAX_SMALL_LENGTH) {
            return CmdStatus::UnknownFault;
        }
        return writer.WriteData(name, stored_type, m_value.data(), static_cast<std::uint16_t>(m_value.size()));
    }
    EStatus status =
        writer.WriteArrayHeader(name, stored_type, static_cast<std::uint32_t>(m_value.size()), wide_lengths);
    if (status == STATUS_SUCCESS) {
        status = writer.Reserve(writer.GetSize() + static_cast<std::uint32_t>(m_value.size()));
    }
    if (status == STATUS_SUCCESS) {
        status = writer.AppendBytes(m_value.data(), static_cast<std::uint32_t>(m_value.size()));
    }
    return status;
}

EStatus CSave::WriteRecords(IFile& file, std::uint32_t size, bool wide_lengths, bool& left_out)
{
    left_out = false;
    const std::vector<IKeywordTable::SKeywordEntry>& table = m_keywords.GetKeywordTable();
    CParameterFileWriter writer;
    (void)writer.Reserve(2 * FLUSH_THRESHOLD);
    (void)writer.WriteHeader(FILE_VERSION);
    std::uint32_t offset = 0;
    std::uint16_t checksum = 0;
    for (auto record = m_records.begin(); record != m_records.end();) {
        const IKeywordTable::SKeywordEntry& entry = table[record->entry];
        CCommand& command = *m_list.GetCommandInstance(entry.id, entry.instance);
        std::uint8_t stored_type = 0;
        EStatus status = SerializeValue(command, stored_type, m_value);
        if (status != STATUS_SUCCESS) {
            // A value that cannot be read is reported and left out; the save
            // goes on with the next keyword.
            ReportStatus(status, entry.name.c_str(), nullptr, 0);
            m_keyword_status = status;
            record = m_records.erase(record);
            left_out = true;
            continue;
        }
        if (left_out) {
            // The file is written again without the keywords left out; this
            // pass only reads the rest to report every one of them.
            ++record;
            continue;
        }
        const std::uint32_t before = writer.GetSize();
        status = WriteKeyword(command, entry.name.c_str(), stored_type, writer, wide_lengths);
        if (status == STATUS_SUCCESS && writer.GetSize() - before != record->size) {
            // The value changed its size since the size pass: the file would
            // not match the size it was created with.
            VRX_LOG(SAVE_LOG_PATH, Log::Thread, Log::Error, "NV parameter %s changed its size while saving",
                    entry.name.c_str());
            status = CmdStatus::UnknownFault;
        }
        if (status != STATUS_SUCCESS) {
            ReportStatus(status, entry.name.c_str(), nullptr, 0);
            file.Close(true);
            return status;
        }
        ++record;
        if (writer.GetSize() >= FLUSH_THRESHOLD) {
            status = file.Write(offset, writer.GetData(), writer.GetSize());
            if (status != STATUS_SUCCESS) {
                VRX_LOG(SAVE_LOG_PATH, Log::Thread, Log::Error, "Failed writing parameter file: status: %d, offset=%d, size %d",
                        static_cast<int>(status), static_cast<int>(offset), static_cast<int>(writer.GetSize()));
                file.Close(true);
                return status;
            }
            checksum = Fletcher16(writer.GetData(), writer.GetSize(), checksum);
            offset += writer.GetSize();
            writer.Clear();
        }
    }
    if (left_out) {
        file.Close(true);
        return STATUS_SUCCESS;
    }
    if (offset + writer.GetSize() + 3 != size) {
        VRX_LOG(SAVE_LOG_PATH, Log::Thread, Log::Error, "Failed writing parameter file: status: %d, offset=%d, size %d",
                static_cast<int>(CmdStatus::UnknownFault), static_cast<int>(offset), static_cast<int>(writer.GetSize()));
        file.Close(true);
        return CmdStatus::UnknownFault;
    }
    return writer.WriteFileAt(file, offset, checksum);
}

EStatus CSave::Save(const char* file_name, bool wide_lengths)
{
    std::unique_ptr<IFile> file = IFileFactory::CreateVersionedFile(m_flash, file_name, VERSION_TEXT);
    if (!file) {
        return CmdStatus::UnknownFault;
    }
    std::uint32_t size = 0;
    EStatus status = CalculateSize(wide_lengths, size);
    if (status != STATUS_SUCCESS) {
        VRX_LOG(SAVE_LOG_PATH, Log::Thread, Log::Error, "Failed to calculate size of nv parameter file [status=%d]",
                static_cast<int>(status));
        return status;
    }
    // The file is created with the size of every record counted. A keyword
    // whose value cannot be read when it is written is left out, which would
    // leave the file shorter than that size and refused when read: the new
    // file is then discarded and written again without the keywords left out.
    bool left_out = true;
    while (left_out) {
        if (size > CParameterFileWriter::MAX_FILE_SIZE) {
            VRX_LOG(SAVE_LOG_PATH, Log::Thread, Log::Error, "NV parameter file size %d greater than max %d",
                    static_cast<int>(size), static_cast<int>(CParameterFileWriter::MAX_FILE_SIZE));
            return CmdStatus::AboveMaximum;
        }
        status = file->OpenWithSize(IFile::ModeWriteNew, size, true);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        status = WriteRecords(*file, size, wide_lengths, left_out);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        if (left_out) {
            file = IFileFactory::CreateVersionedFile(m_flash, file_name, VERSION_TEXT);
            if (!file) {
                return CmdStatus::UnknownFault;
            }
            size = RecordsSize();
        }
    }
    return m_keyword_status != STATUS_SUCCESS ? m_keyword_status : status;
}

}  // namespace NvParameters
