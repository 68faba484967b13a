#include "CMemoryMap.h"

#include <bit>
#include <cmath>
#include <vector>

#include "AssertException.h"
#include "CCommand.h"
#include "CCommandList.h"
#include "CErrorLog.h"
#include "ConvertRounding.h"

namespace Modbus {

namespace {

// The keywords of one axis's default block, each on two registers at its
// offset in the block.
struct SMemoryMapAxisDefault
{
    std::uint16_t offset;
    std::uint16_t id;
};

constexpr SMemoryMapAxisDefault kMemoryMapAxisDefaults[] = {
    {0, 783},    // AXIS#.PL.FB
    {2, 735},    // AXIS#.VL.FBFILTER
    {4, 1291},   // AXIS#.ACTIVE
    {6, 1256},   // AXIS#.MOTIONSTAT
    {8, 1298},   // AXIS#.DISSOURCES
    {10, 1288},  // AXIS#.FAULTED
    {20, 1337},  // AXIS#.MOTIONCONTROL
    {22, 637},   // AXIS#.MT.MOVE
    {24, 621},   // AXIS#.MT.ACC
    {26, 628},   // AXIS#.MT.DEC
    {28, 633},   // AXIS#.MT.V
    {30, 631},   // AXIS#.MT.P
    {32, 622},   // AXIS#.MT.CNTL
};
constexpr std::uint16_t kMemoryMapLastDefaultOffset = 33;

// DRV.READFORMAT, DRV.LOGOUT, MODBUS.DATA, MODBUS.RSTMAP and
// AXIS#.FBUS.PROTECTION.
constexpr std::uint16_t kMemoryMapNeverMappable[] = {221, 231, 989, 1002, 1290};

// Attribute bits that keep a keyword off the registers: the low word's custom
// help, not saved, string, write-only, IPv4 address, Info, hidden and
// register bits; the high word's not-listed and access-level bits.
constexpr std::uint32_t kMemoryMapUnmappableLow = 0x440384C0;
constexpr std::uint32_t kMemoryMapUnmappableHigh = 0xFC0;

constexpr std::uint32_t kMemoryMapWriteFlag = 0x10000;

// A product in thousandths as the signed 32-bit word the registers carry:
// rounded half away from zero, saturated at the 32-bit bounds (NaN gives 0),
// as the keyword framework's 32-bit conversions do.
std::uint32_t MemoryMapThousandths(double product)
{
    return static_cast<std::uint32_t>(ConvertRounding::ToInt32Saturated(std::round(product)));
}

}  // namespace

CMemoryMap::CMemoryMap(CErrorLog& error_log) : m_error_log(error_log)
{
    m_deferred_write.user = this;
    m_deferred_write.first = &CMemoryMap::OnDeferredWriteComplete;
}

const CMemoryMap::SEntry& CMemoryMap::GetEntry(std::uint16_t index) const
{
    VRX_ASSERT_AT(index < REGISTER_COUNT, SOURCE_PATH, __LINE__);
    return m_entries[index];
}

void CMemoryMap::SetEntry(std::uint16_t index, std::uint16_t id, std::uint16_t instance, std::uint16_t element)
{
    VRX_ASSERT_AT(index < REGISTER_COUNT, SOURCE_PATH, __LINE__);
    m_entries[index] = id == 0 ? SEntry{} : SEntry{id, instance, element, 0};
    // The cached value is that of the keyword the register had before: a
    // continuation of the new entry must read its own keyword.
    m_read_cache = SReadCache{};
}

bool CMemoryMap::IsContinuation(std::uint16_t index) const
{
    return index >= 1 && index < REGISTER_COUNT && m_entries[index - 1].SameKeyword(m_entries[index]);
}

bool CMemoryMap::IsSingle(std::uint16_t index) const
{
    return !IsContinuation(index) && !IsContinuation(static_cast<std::uint16_t>(index + 1));
}

ErrorCode CMemoryMap::ReadKeyword(CCommand& command, const SEntry& entry, std::uint64_t& raw, std::uint16_t& value,
                                  EStatus& status) const
{
    // The user value (operation 1) with the element, as the command list's
    // read by id does, on the keyword object already looked up.
    raw = 0;
    const EStatus read = command.GetValue(raw, entry.element);
    if (read != STATUS_SUCCESS) {
        value = 0;
        status = read;
        return StatusToErrorCode(read);
    }
    return Ok;
}

ErrorCode CMemoryMap::ReadRegister(std::uint16_t index, std::uint16_t& value, EStatus& status, SReadCache& cache)
{
    status = STATUS_SUCCESS;
    if (index >= REGISTER_COUNT) {
        return IllegalDataAddress;
    }
    const SEntry& entry = m_entries[index];
    if (entry.id == 0) {
        return RegisterNotMapped;
    }
    CCommand* command = FindCommand(entry.id, entry.instance);
    if (command == nullptr) {
        value = 0;
        cache.index = index;
        return SlaveDeviceFailure;
    }
    const std::uint64_t flags = command->GetFlags();
    const bool continuation = IsContinuation(index);
    const bool single = IsSingle(index);
    const bool narrow = (flags & (ATT_INT8 | ATT_INT16)) != 0;
    const bool narrow_pair = narrow && !single;

    if ((flags & ATT_ACTION) != 0) {
        value = entry.action_value;
        if (narrow_pair) {
            if (m_endian == HighWordFirst) {
                value = continuation ? entry.action_value : 0;
            } else if (m_endian == LowWordFirst) {
                value = continuation ? 0 : entry.action_value;
            } else {
                value = 0;
            }
        }
        cache.index = index;
        return Ok;
    }

    std::uint64_t raw = 0;
    if (narrow && single) {
        const ErrorCode code = ReadKeyword(*command, entry, raw, value, status);
        if (code != Ok) {
            return code;
        }
        const bool unsigned_byte = (flags & ATT_INT8) != 0 && (flags & ATT_SIGNED) == 0;
        value = static_cast<std::uint16_t>(unsigned_byte ? (raw & 0xFFU) : (raw & 0xFFFFU));
        cache.index = index;
        return Ok;
    }

    const bool wide = (flags & (ATT_INT32 | ATT_INT64 | ATT_FLOAT_IEEE | ATT_DOUBLE_IEEE)) != 0;
    if (!wide && !narrow_pair) {
        value = 0;
        cache.index = index;
        return SlaveDeviceFailure;
    }

    std::uint32_t word = 0;
    if (continuation && cache.index == index - 1) {
        word = cache.value;
    } else {
        const ErrorCode code = ReadKeyword(*command, entry, raw, value, status);
        if (code != Ok) {
            return code;
        }
        // IEEE values travel as the bits of a double through the keyword
        // framework; a float keyword's product is formed in single precision.
        if ((flags & ATT_DOUBLE_IEEE) != 0) {
            word = MemoryMapThousandths(std::bit_cast<double>(raw) * 1000.0);
        } else if ((flags & ATT_FLOAT_IEEE) != 0) {
            const float product = static_cast<float>(std::bit_cast<double>(raw)) * 1000.0F;
            word = MemoryMapThousandths(static_cast<double>(product));
        } else {
            word = static_cast<std::uint32_t>(raw);
        }
        cache.value = word;
    }

    const auto high = static_cast<std::uint16_t>(word >> 16);
    const auto low = static_cast<std::uint16_t>(word & 0xFFFFU);
    if (single) {
        value = low;
    } else if (m_endian == HighWordFirst) {
        value = continuation ? low : high;
    } else if (m_endian == LowWordFirst) {
        value = continuation ? high : low;
    } else {
        value = low;
    }
    cache.index = index;
    return Ok;
}

CExpected<std::uint16_t> CMemoryMap::GetRegister(std::uint16_t register_number)
{
    const auto index = static_cast<std::uint16_t>(register_number + 25535U);
    std::uint16_t value = 0;
    EStatus status = STATUS_SUCCESS;
    switch (ReadRegister(index, value, status, m_read_cache)) {
    case Ok: return CExpected<std::uint16_t>(value);
    case IllegalDataAddress: return CExpected<std::uint16_t>(0, CmdStatus::InvalidAddress);
    case RegisterNotMapped: return CExpected<std::uint16_t>(0);
    default: return CExpected<std::uint16_t>(0, CmdStatus::InvalidAccess);
    }
}

EStatus CMemoryMap::SetDefaultMapping()
{
    m_read_cache = SReadCache{};
    for (std::uint16_t index = 0; index < REGISTER_COUNT; ++index) {
        SEntry entry;
        const EStatus status = GetDefaultEntry(index, entry);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        entry.action_value = 0;
        m_entries[index] = entry;
    }
    return STATUS_SUCCESS;
}

EStatus CMemoryMap::GetDefaultEntry(std::uint16_t index, SEntry& entry) const
{
    entry = SEntry{};
    if (index >= REGISTER_COUNT) {
        return CmdStatus::InvalidIndex;
    }
    for (std::uint32_t axis = 1; axis <= m_axis_count; ++axis) {
        const SEntry candidate = GetAxisDefaultEntry(axis, index);
        if (candidate.id != 0) {
            entry = candidate;
            return STATUS_SUCCESS;
        }
    }
    if ((index == DIN_STATES_INDEX || index == DIN_STATES_INDEX + 1) && m_digital_input_count != 0) {
        entry = SEntry{ID_DIN_STATES, 1, 0, 0};
    }
    return STATUS_SUCCESS;
}

CMemoryMap::SEntry CMemoryMap::GetAxisDefaultEntry(std::uint32_t axis, std::uint16_t index) const
{
    if (axis > 0xFF) {
        throw CIdAssertException(__LINE__);
    }
    if (index > axis * AXIS_BLOCK) {
        return SEntry{};
    }
    const auto offset = static_cast<std::uint16_t>(index - (axis - 1) * AXIS_BLOCK);
    if (offset > kMemoryMapLastDefaultOffset) {
        return SEntry{};
    }
    for (const SMemoryMapAxisDefault& keyword : kMemoryMapAxisDefaults) {
        if (offset == keyword.offset || offset == keyword.offset + 1) {
            return SEntry{keyword.id, static_cast<std::uint16_t>(axis), 0, 0};
        }
    }
    return SEntry{};
}

bool CMemoryMap::IsMappable(std::uint16_t id, std::uint16_t instance) const
{
    for (const std::uint16_t never : kMemoryMapNeverMappable) {
        if (id == never) {
            return false;
        }
    }
    const CCommand* command = FindCommand(id, instance);
    if (command == nullptr) {
        return false;
    }
    const std::uint64_t flags = command->GetFlags();
    if (command->GetExtendedTimeout() != 0 && (flags & ATT_ACTION) == 0) {
        return false;
    }
    const auto low = static_cast<std::uint32_t>(flags);
    const auto high = static_cast<std::uint32_t>(flags >> 32);
    return (low & kMemoryMapUnmappableLow) == 0 && (high & kMemoryMapUnmappableHigh) == 0;
}

void CMemoryMap::OnDeferredWriteComplete(void* context, CCommandJobResult* result, std::uintptr_t /*unused*/,
                                         std::uintptr_t tag)
{
    VRX_ASSERT_AT(context != nullptr, SOURCE_PATH, __LINE__);
    VRX_ASSERT_AT(result != nullptr, SOURCE_PATH, __LINE__);
    if (result->status == STATUS_SUCCESS) {
        return;
    }
    CMemoryMap& map = *static_cast<CMemoryMap*>(context);
    map.m_error_log.Add((tag & kMemoryMapWriteFlag) != 0 ? 1 : 0, static_cast<std::uint16_t>(tag & 0xFFFFU), 0,
                        result->status);
}

}  // namespace Modbus
