// The shared rules of a configuration group whose content is a list of
// records of one kind: a "Count" that sizes the list, one array parameter per
// record field (element i belongs to record i), shape checks with the group's
// messages, the text answer of every record's field and the writing of the
// count and the arrays. The groups give their field tables and deviations.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "CCharBuf.h"
#include "CEdsParamsBase.h"
#include "CId.h"
#include "CParameterFileWriter.h"
#include "Log.h"
#include "ParameterFileTypes.h"
#include "PrintTypedValue.h"

namespace EdsRecord {

// A field value as the bits of its element (doubles by their pattern).
template <typename V>
std::uint64_t ToBits(const V& value)
{
    if constexpr (std::is_same_v<V, CId>) {
        return value.Get();
    } else if constexpr (std::is_same_v<V, double>) {
        return std::bit_cast<std::uint64_t>(value);
    } else {
        return static_cast<std::uint64_t>(value);
    }
}

template <typename V>
void FromBits(std::uint64_t bits, V& value)
{
    if constexpr (std::is_same_v<V, CId>) {
        // Callers check for 0 before: an identifier is never 0.
        value = CId(static_cast<std::uint16_t>(bits));
    } else if constexpr (std::is_same_v<V, double>) {
        value = std::bit_cast<double>(bits);
    } else {
        value = static_cast<V>(bits);
    }
}

// One array parameter of a record list: its name, its element type, the
// message of a wrong shape (with the byte count, or with type and byte count
// when shape_message_has_type), an optional check of each element, and the
// access to the record's field.
template <typename Record>
struct SField
{
    const char* name;
    std::uint8_t type;
    const char* shape_message;
    std::uint64_t (*get)(const Record&);
    void (*set)(Record&, std::uint64_t);
    // Checks one element before it is stored; non-zero stops the array.
    EStatus (*check)(std::uint64_t) = nullptr;
    // The shape message takes (type, byte count) or (type, byte count, count).
    std::uint8_t shape_arguments = 1;
};

template <typename Record, auto Member>
constexpr SField<Record> Field(const char* name, std::uint8_t type, const char* shape_message,
                               EStatus (*check)(std::uint64_t) = nullptr, std::uint8_t shape_arguments = 1)
{
    return SField<Record>{name,
                          type,
                          shape_message,
                          [](const Record& record) { return ToBits(record.*Member); },
                          [](Record& record, std::uint64_t bits) { FromBits(bits, record.*Member); },
                          check,
                          shape_arguments};
}

// True when the name begins with the known name.
inline bool NameIs(const char* name, const char* known) { return std::strncmp(name, known, std::strlen(known)) == 0; }

}  // namespace EdsRecord

template <typename Record>
class CRecordListGroup : public CEdsParamsBase
{
public:
    using Field = EdsRecord::SField<Record>;

    std::size_t GetCount() const { return m_records.size(); }
    const std::vector<Record>& GetRecords() const { return m_records; }
    typename std::vector<Record>::const_iterator begin() const { return m_records.begin(); }
    typename std::vector<Record>::const_iterator end() const { return m_records.end(); }
    // The record at a position below GetCount().
    const Record& GetRecord(std::size_t position) const
    {
        VRX_ASSERT_AT(position < m_records.size(), m_assert_path, __LINE__);
        return m_records[position];
    }
    Record& GetRecord(std::size_t position)
    {
        VRX_ASSERT_AT(position < m_records.size(), m_assert_path, __LINE__);
        return m_records[position];
    }

protected:
    CRecordListGroup(const char* assert_path, Record default_record)
        : m_assert_path(assert_path), m_default(default_record)
    {
    }

    // A count record (U8, 1 byte) resizes the list: records beyond it go,
    // missing ones are copies of the default record. 1 with the count
    // message (byte count) when the shape is wrong.
    EStatus ApplyCount(std::uint8_t type, std::uint16_t byte_count, const std::uint8_t* data,
                       const char* count_message)
    {
        if (type != ParamType::U8 || byte_count != 1) {
            VRX_LOG(LOG_PATH, Log::Thread, Log::Error, count_message, byte_count);
            return CmdStatus::UnknownFault;
        }
        m_records.resize(data[0], m_default);
        return STATUS_SUCCESS;
    }

    // True when the array record fits the field and the list.
    bool HasShape(const Field& field, std::uint8_t type, std::uint16_t byte_count) const
    {
        return type == field.type && byte_count == ElementSize(field.type) * m_records.size();
    }

    // Logs the field's shape message; answers 1.
    EStatus RefuseShape(const Field& field, std::uint8_t type, std::uint16_t byte_count) const
    {
        if (field.shape_arguments == 3) {
            VRX_LOG(LOG_PATH, Log::Thread, Log::Error, field.shape_message, type, byte_count,
                    static_cast<int>(m_records.size()));
        } else if (field.shape_arguments == 2) {
            VRX_LOG(LOG_PATH, Log::Thread, Log::Error, field.shape_message, type, byte_count);
        } else {
            VRX_LOG(LOG_PATH, Log::Thread, Log::Error, field.shape_message, byte_count);
        }
        return CmdStatus::UnknownFault;
    }

    // Stores element i into record i in list order; the first element that
    // fails the field's check stops it (the records before keep their values).
    EStatus StoreElements(const Field& field, const std::uint8_t* data, std::size_t count)
    {
        const std::uint16_t size = ElementSize(field.type);
        for (std::size_t i = 0; i < count && i < m_records.size(); ++i) {
            std::uint64_t bits = 0;
            for (std::uint16_t b = 0; b < size; ++b) {
                bits |= static_cast<std::uint64_t>(data[i * size + b]) << (8 * b);
            }
            if (field.check != nullptr) {
                const EStatus status = field.check(bits);
                if (status != STATUS_SUCCESS) {
                    return status;
                }
            }
            field.set(m_records[i], bits);
        }
        return STATUS_SUCCESS;
    }

    // Shape check, then the elements.
    EStatus ApplyArray(const Field& field, std::uint8_t type, std::uint16_t byte_count, const std::uint8_t* data)
    {
        if (!HasShape(field, type, byte_count)) {
            return RefuseShape(field, type, byte_count);
        }
        return StoreElements(field, data, m_records.size());
    }

    // The field whose name begins the given name, in table order, or null.
    static const Field* FindField(std::span<const Field> fields, const char* name)
    {
        for (const Field& field : fields) {
            if (EdsRecord::NameIs(name, field.name)) {
                return &field;
            }
        }
        return nullptr;
    }

    // The rules of a plain record list: "Count", then the fields (order
    // message on an empty list), unknown names skipped.
    EStatus ApplyRecord(std::span<const Field> fields, const char* name, std::uint8_t type, std::uint16_t byte_count,
                        const std::uint8_t* data, const char* count_message, const char* order_message)
    {
        if (EdsRecord::NameIs(name, "Count")) {
            return ApplyCount(type, byte_count, data, count_message);
        }
        const Field* field = FindField(fields, name);
        if (field == nullptr) {
            return SkipUnknown(name, type, byte_count);
        }
        if (m_records.empty()) {
            VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "%s", order_message);
            return CmdStatus::UnknownFault;
        }
        return ApplyArray(*field, type, byte_count, data);
    }

    // Every record's field, separated by ",".
    void PrintField(const Field& field, CCharBuf& reply) const
    {
        bool first = true;
        for (const Record& record : m_records) {
            if (!first) {
                reply << ",";
            }
            first = false;
            const std::uint64_t bits = field.get(record);
            std::uint8_t bytes[8];
            for (int b = 0; b < 8; ++b) {
                bytes[b] = static_cast<std::uint8_t>(bits >> (8 * b));
            }
            PrintTypedValue(field.type, bytes, reply);
        }
    }

    // The text access of a plain record list with the group name; unknown
    // parameters of the group answer unknown_status.
    EStatus AccessRecordsByText(std::span<const Field> fields, const char* group_name, const SEdsTextRequest& request,
                                CCharBuf& reply, const char* not_initialized, EStatus unknown_status = 3)
    {
        char group[NAME_PART_SIZE + 1];
        char parameter[NAME_PART_SIZE + 1];
        if (!SplitGroupName(request.name.c_str(), group, parameter) || std::strcmp(group, group_name) != 0) {
            return CmdStatus::DataNotFound;
        }
        std::uint8_t type = ParamType::U8;
        const Field* field = nullptr;
        if (!EdsRecord::NameIs(parameter, "Count")) {
            field = FindField(fields, parameter);
            if (field == nullptr) {
                return unknown_status;
            }
            type = field->type;
        }
        if (request.values.empty()) {
            if (field == nullptr) {
                reply << static_cast<std::uint32_t>(m_records.size());
                return STATUS_SUCCESS;
            }
            if (m_records.empty()) {
                VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "%s", not_initialized);
                return CmdStatus::InvalidData;
            }
            PrintField(*field, reply);
            return STATUS_SUCCESS;
        }
        return ApplyText(parameter, type, request);
    }

    // The text access of a group with plain names, compared whole: a read
    // prints every record's field (nothing for an empty list), a write
    // applies the value texts; 2 for a name that is not one of the fields.
    EStatus AccessPlainByText(std::span<const Field> fields, const SEdsTextRequest& request, CCharBuf& reply)
    {
        for (const Field& field : fields) {
            if (request.name == field.name) {
                if (request.values.empty()) {
                    PrintField(field, reply);
                    return STATUS_SUCCESS;
                }
                return ApplyText(field.name, field.type, request);
            }
        }
        return CmdStatus::DataNotFound;
    }

    // "<group>.Count" as a U8 record, written also for 0.
    EStatus WriteCount(CParameterFileWriter& writer, const std::string& name) const
    {
        const std::uint8_t count = static_cast<std::uint8_t>(m_records.size());
        return writer.WriteData(name.c_str(), ParamType::U8, &count, 1);
    }

    // One array record of the field with an element per record.
    EStatus WriteField(CParameterFileWriter& writer, const std::string& name, const Field& field) const
    {
        const std::uint16_t size = ElementSize(field.type);
        std::vector<std::uint8_t> bytes(m_records.size() * size);
        for (std::size_t i = 0; i < m_records.size(); ++i) {
            const std::uint64_t bits = field.get(m_records[i]);
            for (std::uint16_t b = 0; b < size; ++b) {
                bytes[i * size + b] = static_cast<std::uint8_t>(bits >> (8 * b));
            }
        }
        return writer.WriteData(name.c_str(), field.type, bytes.data(), static_cast<std::uint16_t>(bytes.size()));
    }

    // Every field in table order, named prefix + field name; stops at the
    // first failure (an empty list fails, the writer refusing empty records).
    EStatus WriteFields(CParameterFileWriter& writer, const std::string& prefix, std::span<const Field> fields) const
    {
        EStatus status = STATUS_SUCCESS;
        for (std::size_t i = 0; status == STATUS_SUCCESS && i < fields.size(); ++i) {
            status = WriteField(writer, prefix + fields[i].name, fields[i]);
        }
        return status;
    }

    // The count, then (with records) every field in table order.
    EStatus WriteRecords(CParameterFileWriter& writer, const char* group_name, std::span<const Field> fields) const
    {
        const std::string prefix = std::string(group_name) + ".";
        const EStatus status = WriteCount(writer, prefix + "Count");
        if (status != STATUS_SUCCESS || m_records.empty()) {
            return status;
        }
        return WriteFields(writer, prefix, fields);
    }

    // "Resetting items vector to empty" (or the group's own text) at Info
    // and an empty list, when it is not empty already.
    void ResetRecords(const char* message)
    {
        if (!m_records.empty()) {
            VRX_LOG(LOG_PATH, Log::Thread, Log::Info, "%s", message);
            m_records.clear();
        }
    }

    const char* m_assert_path;
    Record m_default;
    std::vector<Record> m_records;
};
