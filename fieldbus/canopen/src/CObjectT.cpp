#include "CObjectT.h"

#include <algorithm>
#include <cstring>

#include "CAnalogOutput.h"
#include "CCommandState.h"
#include "CDigitalIo.h"
#include "CFpgaDigitalIO.h"
#include "CObjectDictionary.h"
#include "CanCore.h"

namespace CanOpen {

namespace {

constexpr std::int32_t kObjectT_LineSubIndexOrder = 382;
constexpr std::int32_t kObjectT_LineNoSubEntries = 397;
constexpr std::int32_t kObjectT_LineArrayType = 494;
constexpr std::uint16_t kObjectT_Growth = 8;

// The PDO communication parameters, whose values sit like a naturally
// aligned record: u8 count, u32 COB-ID, u8 transmission type, u16 inhibit
// time, u8 sub-index 4, u16 event timer.
bool ObjectT_IsPdoCommunicationIndex(std::uint16_t index)
{
    return (index >= 0x1400 && index <= 0x1403) || (index >= 0x1800 && index <= 0x1803);
}

// How many bytes before the rounded-up place sub-indices 1 to 5 of such a
// record sit.
std::uint32_t ObjectT_RecordShift(std::uint8_t sub_index)
{
    static constexpr std::uint32_t SHIFTS[] = {0, 0, 3, 4, 7, 8};
    return sub_index < std::size(SHIFTS) ? SHIFTS[sub_index] : 0;
}

std::uint8_t ObjectT_StringFlags(std::uint8_t access)
{
    switch (access) {
    case ACCESS_READ_ONLY: return FLAG_READABLE;
    case ACCESS_WRITE_ONLY: return FLAG_WRITABLE;
    case ACCESS_READ_WRITE: return FLAG_READABLE | FLAG_WRITABLE;
    case ACCESS_CONSTANT: return FLAG_READABLE | FLAG_CONSTANT;
    default: return 0;
    }
}

}  // namespace

// ---- keyword-bound objects ----

namespace {
constexpr std::int32_t kObjectT_LineMilliNeeded = 813;
constexpr std::int32_t kObjectT_LineMilliRefused = 817;
constexpr std::int32_t kObjectT_LineReadOnlyKeyword = 826;
constexpr std::int32_t kObjectT_LineFloatKeyword = 831;

// The receive-PDO areas where objects over read-only keywords are written
// by the master's own PDOs.
bool ObjectT_IsExemptIndex(std::uint16_t index)
{
    return (index >= 0x6601 && index <= 0x67FF) || (index >= 0x6E01 && index <= 0x6FFF);
}
}  // namespace

void CheckCommandObject(std::uint64_t flags, std::uint8_t milli_mode, std::uint16_t index, std::uint8_t access)
{
    const bool fractional = (flags & (ATT_FLOAT | ATT_DOUBLE_IEEE)) != 0;
    VRX_ASSERT_AT(!fractional || milli_mode != 0, CObjectNumElements::HEADER_PATH, kObjectT_LineMilliNeeded);
    VRX_ASSERT_AT(fractional || milli_mode == 0, CObjectNumElements::HEADER_PATH, kObjectT_LineMilliRefused);
    if (ObjectT_IsExemptIndex(index)) {
        return;
    }
    VRX_ASSERT_AT((flags & ATT_READONLY) == 0 || access == ACCESS_READ_ONLY, CObjectNumElements::HEADER_PATH,
                  kObjectT_LineReadOnlyKeyword);
    VRX_ASSERT_AT((flags & ATT_FLOAT_IEEE) == 0, CObjectNumElements::HEADER_PATH, kObjectT_LineFloatKeyword);
}

void CheckScaledCommand(std::uint64_t flags, std::int32_t line)
{
    VRX_ASSERT_AT((flags & ATT_FLOAT_IEEE) == 0, CObjectNumElements::HEADER_PATH, line);
}

EStatus CheckCommandWritable(CCommand& command)
{
    if ((command.GetFlags() & ATT_READONLY) != 0 && command.IsAutoSet()) {
        return CmdStatus::InvalidAccess;
    }
    return STATUS_SUCCESS;
}

EStatus WriteCommandInternal(CCommand& command, std::uint16_t element_index, std::uint64_t internal)
{
    if (command.IsArray()) {
        (void)command.WriteElementDirect(element_index, internal);
        return STATUS_SUCCESS;
    }
    return command.WriteDirect(2, &internal);
}

EStatus ReadCommandInternal(CCommand& command, std::uint16_t element_index, std::uint64_t& internal)
{
    internal = 0;
    return command.IsArray() ? command.ReadElementDirect(element_index, internal) : command.ReadDirect(internal);
}

// ---- CObjectNumElements ----

CObjectNumElements::CObjectNumElements(std::string index_name, std::string sub_index_name, std::uint16_t index,
                                       std::uint8_t object_code, std::uint8_t access)
    : CObjectT<std::uint8_t>(std::move(sub_index_name), index, 0, object_code, access, PDO_MAPPING_NONE,
                             CATEGORY_OPTIONAL, false, false),
      m_index_name(std::move(index_name))
{
}

EStatus CObjectNumElements::AddSubIndex(CObject& object, std::uint8_t sub_index)
{
    VRX_ASSERT_AT(sub_index == m_entry.count && sub_index != 0xFF, HEADER_PATH, kObjectT_LineSubIndexOrder);
    VRX_ASSERT_AT(m_entry.sub_entries != nullptr && m_entry.values != nullptr &&
                      object.m_entry.sub_entries != nullptr,
                  HEADER_PATH, kObjectT_LineNoSubEntries);
    const CanCoreSubEntry& added = object.m_entry.sub_entries[0];
    // An ARRAY holds elements of one type; checked before anything changes,
    // so a refused sub-object leaves no copy of its records behind.
    VRX_ASSERT_AT(m_object_code != OBJECT_CODE_ARRAY || sub_index < 2 ||
                      added.type_code == m_entry.sub_entries[sub_index - 1].type_code,
                  HEADER_PATH, kObjectT_LineArrayType);

    ++m_count;
    ++m_entry.count;
    ++m_entry.values[0];
    ++*static_cast<std::uint8_t*>(m_entry.sub_entries[0].default_value);

    if (m_entry.count > m_sub_entry_capacity) {
        GrowSubEntries();
    }
    m_entry.sub_entries[sub_index] = added;

    const std::uint16_t bits = object.GetBitSize();
    const std::uint32_t size = bits == 1 ? 1U : bits / 8U;
    m_total_size += size;

    const std::uint32_t new_end = m_used_bytes + size;
    if (new_end > m_value_capacity) {
        GrowValues(new_end);
    }
    const std::uint32_t padding = (4U - new_end % 4U) % 4U;
    std::uint32_t place = m_used_bytes + padding;
    if (ObjectT_IsPdoCommunicationIndex(m_index)) {
        place -= ObjectT_RecordShift(sub_index);
    }
    // A numeric value goes where the protocol core reads it: the core packs
    // the values of an index more tightly than they are reserved here (two
    // 8-bit or 16-bit elements follow each other), so its place always lies
    // within the reserved bytes.
    if ((added.access_flags & FLAG_NUMERIC) != 0) {
        const auto core_place = static_cast<std::uint32_t>(CanCoreValueAddress(m_entry, sub_index) - m_entry.values);
        if (core_place + size <= m_value_capacity) {
            place = core_place;
        }
    }
    if (added.type_code == TYPE_STRING || added.default_value == nullptr) {
        std::memset(m_entry.values + place, 0, size);
    } else {
        std::memcpy(m_entry.values + place, added.default_value, size);
    }
    m_used_bytes = new_end + padding;
    return STATUS_SUCCESS;
}

void CObjectNumElements::GrowSubEntries()
{
    const std::uint16_t capacity = static_cast<std::uint16_t>(m_sub_entry_capacity + kObjectT_Growth);
    auto* grown = new CanCoreSubEntry[capacity];
    std::copy(m_entry.sub_entries, m_entry.sub_entries + m_sub_entry_capacity, grown);
    delete[] m_entry.sub_entries;
    m_entry.sub_entries = grown;
    m_sub_entry_capacity = capacity;
}

void CObjectNumElements::GrowValues(std::uint32_t needed)
{
    std::uint32_t capacity = m_value_capacity;
    while (capacity < needed) {
        capacity += kObjectT_Growth;
    }
    // Values end on a multiple of 4 at most: a capacity in steps of 8 that
    // holds `needed` holds the padded value too.
    auto* grown = new std::uint8_t[capacity]();
    std::memcpy(grown, m_entry.values, m_used_bytes);
    delete[] m_entry.values;
    m_entry.values = grown;
    m_value_capacity = static_cast<std::uint16_t>(capacity);
}

EStatus CObjectNumElements::ReadValue(std::int64_t& value) const
{
    value = m_count;
    return STATUS_SUCCESS;
}

EStatus CObjectNumElements::WriteValue(std::int64_t value)
{
    if (m_access == ACCESS_READ_ONLY) {
        return CmdStatus::ReadOnly;
    }
    if (value < 0 || value > 0xFF) {
        return CmdStatus::AboveMaximum;
    }
    m_count = static_cast<std::uint8_t>(value);
    return STATUS_SUCCESS;
}

// ---- CPdoMappingObject ----

CPdoMappingObject::CPdoMappingObject(std::string index_name, std::uint16_t index, std::uint8_t object_code,
                                     std::shared_ptr<CGetCommandData> getter, std::shared_ptr<CSetCommandData> setter,
                                     std::shared_ptr<CCommandLimits> limits)
    : CObjectNumElements(std::move(index_name), SUB_INDEX_0_NAME, index, object_code, ACCESS_READ_WRITE),
      m_getter(std::move(getter)),
      m_setter(std::move(setter)),
      m_limits(std::move(limits))
{
}

EStatus CPdoMappingObject::ReadValue(std::int64_t& value) const
{
    std::uint64_t word = 0;
    const EStatus status = m_getter->Get(word);
    value = static_cast<std::int64_t>(word);
    return status;
}

EStatus CPdoMappingObject::WriteValue(std::int64_t value)
{
    CCommandRequest request;
    request.id = 0;
    request.operation = CmdOperation::None;
    request.value = static_cast<std::uint64_t>(value);
    request.argument = 0;
    request.requester = CmdRequester::Interpreter;
    request.flag = 0;
    const EStatus status = m_setter->Set(request);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    return CObjectNumElements::WriteValue(value);
}

void CPdoMappingObject::InitLimits()
{
    StoreLimits(CCommandValue(m_limits->GetMinimum()).To<std::uint8_t>(),
                CCommandValue(m_limits->GetMaximum()).To<std::uint8_t>());
}

std::uint16_t AddArrayHeader(CObjectDictionary& dictionary, const std::string& index_name, std::uint16_t index)
{
    auto header = std::make_unique<CObjectNumElements>(index_name, CObjectNumElements::SUB_INDEX_0_NAME, index,
                                                       OBJECT_CODE_ARRAY, ACCESS_READ_ONLY);
    header->InitEntry(0);
    return dictionary.Insert(std::move(header));
}

std::uint16_t AddPdoMappingObject(std::uint16_t index, std::shared_ptr<CGetCommandData> getter,
                                  std::shared_ptr<CSetCommandData> setter, std::shared_ptr<CCommandLimits> limits,
                                  std::uint8_t write_state, CObjectDictionary& dictionary,
                                  const std::string& index_name)
{
    auto header = std::make_unique<CPdoMappingObject>(index_name, index, OBJECT_CODE_ARRAY, std::move(getter),
                                                      std::move(setter), std::move(limits));
    header->m_write_state = write_state;
    header->InitEntry(0);
    return dictionary.Insert(std::move(header));
}

std::string MakeAllowedValueName(std::uint8_t n) { return "Allowed value " + std::to_string(n); }

// ---- strings ----

CObjectT<const char*>::CObjectT(std::string name, std::uint16_t index, std::uint8_t sub_index,
                                std::uint8_t object_code, std::uint8_t access, std::uint8_t /*pdo_mapping*/,
                                std::uint8_t category, bool setting, bool backup)
    : CObject(std::move(name), index, sub_index, object_code, access, PDO_MAPPING_NONE, category, setting, backup)
{
    m_access_flags |= ObjectT_StringFlags(access);
}

void CObjectT<const char*>::InitEntry(std::uint32_t length)
{
    ReleaseEntry();
    m_entry.values = new std::uint8_t[length]();
    m_entry.index = m_index;
    m_entry.count = 1;
    m_entry.sub_entries = new CanCoreSubEntry[1];
    CanCoreSubEntry& first = m_entry.sub_entries[0];
    first.type_code = TYPE_STRING;
    first.access_flags = m_access_flags;
    first.limits_supplied = 0;
    first.default_value = new CanCoreString{length, length};
    auto* limits = new std::uint8_t[2]();
    limits[1] = static_cast<std::uint8_t>(length);
    first.limits = limits;
}

EStatus CObjectT<const char*>::Write(const void* value)
{
    return WriteValue(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(value)));
}

EStatus CObjectT<const char*>::WriteRaw(const void* value)
{
    const char* text = nullptr;
    std::memcpy(&text, value, sizeof(text));
    return WriteRawValue(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(text)));
}

EStatus CObjectT<const char*>::Read(void* value)
{
    std::int64_t address = 0;
    const EStatus status = ReadValue(address);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    VRX_ASSERT_AT(address != 0, CCommandValue::ASSERT_PATH, CCommandValue::ASSERT_LINE);
    const auto* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(address));
    const std::size_t length = GetByteSize();
    // The text may be shorter than the fixed length: nothing past its end is
    // read, the rest of the destination is zeroed.
    const std::size_t used = TextBytes(text, length);
    auto* destination = static_cast<std::uint8_t*>(value);
    std::memcpy(destination, text, used);
    std::memset(destination + used, 0, length - used);
    return STATUS_SUCCESS;
}

std::size_t CObjectT<const char*>::TextBytes(const char* text, std::size_t length) const
{
    return strnlen(text, length);
}

std::int64_t CObjectT<const char*>::ValueFromBuffer(const std::uint8_t* buffer) const
{
    const char* text = nullptr;
    std::memcpy(&text, buffer, sizeof(text));
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(text));
}

CObjectReadOnlyString::CObjectReadOnlyString(std::string name, std::uint16_t index, std::uint8_t sub_index,
                                             std::uint8_t object_code, std::uint8_t access, std::uint8_t pdo_mapping,
                                             std::uint8_t category, bool setting, bool backup,
                                             std::shared_ptr<CGetCommandData> getter)
    : CObjectT<const char*>(std::move(name), index, sub_index, object_code, access, pdo_mapping, category, setting,
                            backup),
      m_getter(std::move(getter))
{
}

EStatus CObjectReadOnlyString::ReadValue(std::int64_t& value) const
{
    EStatus status = STATUS_SUCCESS;
    value = static_cast<std::int64_t>(m_getter->GetValueWithStatus(&status));
    return status;
}

CObjectReadWriteString::CObjectReadWriteString(std::string name, std::uint16_t index, std::uint8_t sub_index,
                                               std::uint8_t object_code, std::uint8_t access,
                                               std::uint8_t pdo_mapping, std::uint8_t category, bool setting,
                                               bool backup, std::shared_ptr<CGetCommandData> getter,
                                               std::shared_ptr<CSetCommandData> setter)
    : CObjectT<const char*>(std::move(name), index, sub_index, object_code, access, pdo_mapping, category, setting,
                            backup),
      m_getter(std::move(getter)),
      m_setter(std::move(setter))
{
}

EStatus CObjectReadWriteString::Write(const void* value)
{
    CCommandRequest request;
    request.id = 0;
    request.operation = CmdOperation::None;
    request.value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value));
    request.argument = 0;
    request.requester = CmdRequester::Interpreter;
    request.flag = 0;
    return m_setter->Set(request);
}

EStatus CObjectReadWriteString::ReadValue(std::int64_t& value) const
{
    // A failed read (a placeholder, a null text) is answered with its status
    // instead of handing out a text address that is not there.
    EStatus status = STATUS_SUCCESS;
    value = static_cast<std::int64_t>(m_getter->GetValueWithStatus(&status));
    return status;
}

// ---- actions ----

CObjectAction::CObjectAction(std::string name, std::uint16_t index, std::uint8_t sub_index, std::uint8_t object_code,
                             std::uint8_t access, std::uint8_t pdo_mapping, std::uint8_t category, bool setting,
                             bool backup, std::shared_ptr<CActionCommandData> action,
                             std::shared_ptr<CCommandLimits> limits)
    : CObjectT<std::uint32_t>(std::move(name), index, sub_index, object_code, access, pdo_mapping, category, setting,
                              backup),
      m_action(std::move(action)),
      m_limits(std::move(limits))
{
}

EStatus CObjectAction::WriteValue(std::int64_t /*value*/)
{
    return m_action->Run(CmdRequester::Forwarded, 0, 0);
}

void CObjectAction::InitLimits()
{
    StoreLimits(CCommandValue(m_limits->GetMinimum()).To<std::uint32_t>(),
                CCommandValue(m_limits->GetMaximum()).To<std::uint32_t>());
}

CObjectActionArray::CObjectActionArray(std::string name, std::uint16_t index, std::uint8_t sub_index,
                                       std::uint8_t object_code, std::uint8_t access, std::uint8_t pdo_mapping,
                                       std::uint8_t category, bool setting, bool backup,
                                       std::shared_ptr<CActionCommandData> action,
                                       std::shared_ptr<CCommandLimits> limits, std::uint16_t element_index)
    : CObjectAction(std::move(name), index, sub_index, object_code, access, pdo_mapping, category, setting, backup,
                    std::move(action), std::move(limits)),
      m_element_index(element_index)
{
}

EStatus CObjectActionArray::WriteValue(std::int64_t /*value*/)
{
    return m_action->RunElement(m_element_index, CmdRequester::Forwarded, 0, 0);
}

// The value types of the dictionary's objects. Aliases of an integer (the
// gantry state, the homing method, the axis and motor settings) use the
// integer's instance.
template class CObjectT<bool>;
template class CObjectT<std::int8_t>;
template class CObjectT<std::uint8_t>;
template class CObjectT<std::int16_t>;
template class CObjectT<std::uint16_t>;
template class CObjectT<std::int32_t>;
template class CObjectT<std::uint32_t>;
template class CObjectT<std::int64_t>;
template class CObjectReadOnlyT<bool>;
template class CObjectReadOnlyT<std::int8_t>;
template class CObjectReadOnlyT<std::uint8_t>;
template class CObjectReadOnlyT<std::int16_t>;
template class CObjectReadOnlyT<std::uint16_t>;
template class CObjectReadOnlyT<std::int32_t>;
template class CObjectReadOnlyT<std::uint32_t>;
template class CObjectReadOnlyT<std::int64_t>;
template class CObjectReadWriteT<bool>;
template class CObjectReadWriteT<std::int8_t>;
template class CObjectReadWriteT<std::uint8_t>;
template class CObjectReadWriteT<std::int16_t>;
template class CObjectReadWriteT<std::uint16_t>;
template class CObjectReadWriteT<std::int32_t>;
template class CObjectReadWriteT<std::uint32_t>;
template class CObjectReadWriteT<std::int64_t>;
template class CObjectT<CDigitalIo::InputInversion>;
template class CObjectT<CDigitalIo::OutputSource>;
template class CObjectT<CAnalogOutput::OutputSource>;
template class CObjectT<CFpgaDigitalIO::Direction>;
template class CObjectT<CCommandState::CmdSource>;
template class CObjectT<CCommandState::OpMode>;

template class CObjectCommandT<bool>;
template class CObjectCommandT<std::int8_t>;
template class CObjectCommandT<std::uint8_t>;
template class CObjectCommandT<std::int16_t>;
template class CObjectCommandT<std::uint16_t>;
template class CObjectCommandT<std::int32_t>;
template class CObjectCommandT<std::uint32_t>;
template class CObjectCommandT<CDigitalIo::InputInversion>;
template class CObjectCommandT<CDigitalIo::OutputSource>;
template class CObjectCommandT<CAnalogOutput::OutputSource>;
template class CObjectCommandT<CFpgaDigitalIO::Direction>;
template class CObjectCommandT<CCommandState::CmdSource>;
template class CObjectCommandT<CCommandState::OpMode>;
template class CObjectReadOnlyScaleT<std::int32_t>;
template class CObjectReadOnlyScaleT<std::uint32_t>;
template class CObjectReadWriteScaleT<std::int32_t, std::int32_t>;
template class CObjectReadWriteScaleT<std::int32_t, std::int64_t>;
template class CObjectReadWriteScaleT<std::uint32_t, std::uint32_t>;
template class CObjectReadWriteScaleT<std::uint32_t, std::int64_t>;
template class CObjectReadOnlyScaleMemberFuncT<std::int64_t>;

}  // namespace CanOpen
