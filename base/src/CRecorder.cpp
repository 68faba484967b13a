#include "CRecorder.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <strings.h>

#include "AssertException.h"
#include "CActionCommand.h"
#include "CActionCommandData.h"
#include "CCharBuf.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CDebugVariable.h"
#include "CDriveUserManager.h"
#include "CGetCommandData.h"
#include "CInfoCommand.h"
#include "CMemoryAccess.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CReadWriteObserved.h"
#include "CSetCommandData.h"
#include "CmdStatus.h"
#include "ConvertRounding.h"
#include "HexText.h"
#include "Log.h"
#include "NearestReading.h"

namespace {

constexpr std::size_t MAX_WORDS = 10;

std::vector<std::string> Split(const std::string& text, char separator, std::size_t most)
{
    std::vector<std::string> words;
    std::size_t begin = 0;
    while (begin <= text.size() && words.size() < most) {
        std::size_t end = text.find(separator, begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > begin || separator == '.') {
            words.push_back(text.substr(begin, end - begin));
        }
        begin = end + 1;
    }
    return words;
}

// Numerals are built in a small array and appended whole; the reply buffer
// keeps room for one numeral beyond its flush threshold.
void PutHex(std::uint64_t value, bool negative, CCharBuf& out)
{
    char text[20];
    char* const end = text + sizeof text;
    char* p = HexText::WriteValueBackwards(end, value);
    *--p = 'x';
    *--p = '0';
    if (negative) {
        *--p = '-';
    }
    out << std::string_view(p, static_cast<std::size_t>(end - p));
}

void PutSignedHex(std::int64_t value, CCharBuf& out)
{
    if (value < 0) {
        PutHex(0U - static_cast<std::uint64_t>(value), true, out);
    } else {
        PutHex(static_cast<std::uint64_t>(value), false, out);
    }
}

// Least significant digit first; 0 writes nothing. For the forms the
// buffer's own compact digits do not give: signed 32-bit values folded in 32
// bits, and unsigned 32-bit values whose top bit must be kept.
void PutCompact(std::uint64_t n, CCharBuf& out)
{
    char text[11];
    std::size_t count = 0;
    while (n != 0) {
        text[count++] = CCharBuf::COMPACT_DIGITS[n & 0x3FU];
        n >>= 6;
    }
    if (count != 0) {
        out << std::string_view(text, count);
    }
}

std::uint64_t CompactSigned32(std::int32_t v)
{
    const std::uint32_t n = v < 0 ? ((0U - static_cast<std::uint32_t>(v)) << 1U) | 1U : static_cast<std::uint32_t>(v) << 1U;
    return n;
}

// Thousandths as a decimal with exactly three decimals, whatever the
// buffer's number format.
void PutThousandths(std::int64_t value, bool is_unsigned, CCharBuf& out)
{
    const bool negative = !is_unsigned && value < 0;
    const std::uint64_t magnitude =
        negative ? 0U - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%s%llu.%03u", negative ? "-" : "",
                                static_cast<unsigned long long>(magnitude / 1000U),
                                static_cast<unsigned>(magnitude % 1000U));
    out << std::string_view(text, n > 0 ? static_cast<std::size_t>(n) : 0U);
}

CCommand* Found(const CExpected<CCommand*>& result) { return result.HasValue() ? result.Value() : nullptr; }

bool IsDoubleChannel(const CCommand& keyword)
{
    return keyword.GetDataType() == 14 || (keyword.GetFlags() & ATT_DOUBLE_IEEE) != 0;
}

bool IsFloatChannel(const CCommand& keyword) { return (keyword.GetFlags() & ATT_FLOAT) != 0; }

const char* UnitsOf(const CCommand& keyword)
{
    const char* units = keyword.GetUnits();
    return units != nullptr ? units : "";
}

}  // namespace

// ------------------------------------------------------------ channel keywords

// P.CH# and P.TRIGPARAM: the text names the keyword or memory cell of one
// channel; reading answers the channel's displayed name. The keyword binds
// the channel itself, looking names up in the command list it was
// registered in and roles in its user manager.
class CRecorderChannelCommand : public CCommand
{
public:
    CRecorderChannelCommand(CRecorder& recorder, CCommandList& list, UserMgmt::CDriveUserManager* users,
                            std::uint16_t id, const std::string& name, std::uint16_t instance, std::uint16_t channel,
                            std::uint64_t flags_low, std::uint32_t flags_high)
        : CCommand(id, name.c_str(), instance, flags_low | ATT_STRING, flags_high, FieldbusDataType::Info),
          m_recorder(recorder), m_list(list), m_users(users), m_channel(channel)
    {
    }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal:
            m_reply = Channel().name;
            request.SetText(m_reply.c_str());
            return STATUS_SUCCESS;
        case CmdOperation::Default: request.SetText(m_default.c_str()); return STATUS_SUCCESS;
        case CmdOperation::Write:
        case CmdOperation::WriteInternal: return Bind(request.GetText());
        default: return CmdStatus::InvalidData;
        }
    }
    std::uint16_t GetMaxLength() const override { return CRecorder::MAX_CHANNEL_TEXT; }
    EStatus ResetToDefault() override { return m_recorder.ClearChannel(m_channel); }
    void SetDefaultText(const std::string& text) { m_default = text; }

    // Binds the channel from the text written to the keyword.
    EStatus Bind(const char* text);

private:
    EStatus BindAddress(const std::string& word);
    const CRecorder::Channel& Channel() const { return m_recorder.GetChannel(static_cast<std::uint16_t>(m_channel - 1)); }

    CRecorder& m_recorder;
    CCommandList& m_list;
    UserMgmt::CDriveUserManager* m_users;
    std::uint16_t m_channel;
    std::string m_default = "Empty";
    std::string m_reply;
};

class CRecorderTriggerChannelCommand : public CRecorderChannelCommand
{
public:
    using CRecorderChannelCommand::CRecorderChannelCommand;
};

// P.RETRIEVEDATA: the Info keyword with arguments, under the recorder's own
// instance (a second recorder's keywords sit beside the first one's).
class CRecorderRetrieveDataCommand : public CInfoCommandWithArguments<CRecorder>
{
public:
    using CInfoCommandWithArguments<CRecorder>::CInfoCommandWithArguments;
    void SetInstance(std::uint16_t instance) { SetIdentity(GetId(), GetName(), instance); }
};

// P.RETRIEVETIMESTAMP: writing 0 binds the timestamp channel to DRV.TICKCOUNT
// of the command list the keyword was registered in.
class CRecorderRetrieveTimestampCommand : public CCommand
{
public:
    CRecorderRetrieveTimestampCommand(CRecorder& recorder, CCommandList& list, const std::string& name, std::uint16_t instance, std::uint16_t channel,
                                      std::uint64_t flags_low, std::uint32_t flags_high)
        : CCommand(CRecorder::ID_RETRIEVETIMESTAMP, name.c_str(), instance, flags_low | ATT_INT8,
                   flags_high | static_cast<std::uint32_t>(ATT_MAINTAINER >> 32), 1),
          m_recorder(recorder), m_list(list), m_channel(channel)
    {
    }
    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal: request.value = m_value; return STATUS_SUCCESS;
        case CmdOperation::Minimum:
        case CmdOperation::Maximum:
        case CmdOperation::Default: request.value = 0; return STATUS_SUCCESS;
        case CmdOperation::Write:
        case CmdOperation::WriteInternal: {
            const EStatus status = BindTickCount(request.value);
            if (status == STATUS_SUCCESS) {
                m_value = 0;
            }
            return status;
        }
        default: return CmdStatus::InvalidData;
        }
    }

private:
    EStatus BindTickCount(std::uint64_t value)
    {
        if (value != 0) {
            return CmdStatus::InvalidData;
        }
        CCommand* tick = Found(m_list.FindCommand("DRV.TICKCOUNT"));
        if (tick == nullptr) {
            return CmdStatus::InvalidData;
        }
        return m_recorder.SetChannel(m_channel, tick, 0);
    }

    CRecorder& m_recorder;
    CCommandList& m_list;
    std::uint16_t m_channel;
    std::uint8_t m_value = 0;
};

// ------------------------------------------------------------ construction

CRecorder::CRecorder(const char* prefix, std::uint16_t instance, std::pmr::memory_resource& memory,
                     std::uint8_t channels, std::uint32_t buffer_size)
    : m_prefix(prefix), m_instance(instance), m_channel_count(channels), m_buffer_size(buffer_size), m_memory(memory)
{
    InitChannels();
    const auto index = static_cast<std::uint8_t>(instance);
    CDebugVariable::RegisterIndexed("CRecorder", index, "m_state", &m_state);
    CDebugVariable::RegisterIndexed("CRecorder", index, "m_stop_type", &m_stop_type);
    CDebugVariable::RegisterIndexed("CRecorder", index, "m_record_count", &m_record_count);
    CDebugVariable::RegisterIndexed("CRecorder", index, "m_points_to_record_after_trigger",
                                    &m_points_to_record_after_trigger);
    CDebugVariable::RegisterIndexed("CRecorder", index, "trigger_mask", &m_trigger_mask);
    CDebugVariable::RegisterIndexed("CRecorder", index, "trigger_level", &m_trigger_level);
    CDebugVariable::RegisterIndexed("CRecorder", index, "m_trigger_data", &m_trigger_data);
    CDebugVariable::RegisterIndexed("CRecorder", index, "m_execute_time", &m_execute_time);
    CDebugVariable::RegisterIndexed("CRecorder", index, "m_dropped_samples", &m_dropped_samples);
    CDebugVariable::RegisterIndexed("CRecorder", index, "m_samples_in_buffer", &m_samples_in_buffer);
}

CRecorder::~CRecorder()
{
    if (m_buffer != nullptr) {
        m_memory.deallocate(m_buffer, m_buffer_size, 8);
    }
}

void CRecorder::AttachDataObserver(DataObserver observer)
{
    VRX_ASSERT_AT(!m_data_observer, "base/include/CRecorder", 250);
    m_data_observer = std::move(observer);
}

void CRecorder::ReleaseBuffer()
{
    if (m_buffer != nullptr) {
        m_memory.deallocate(m_buffer, m_buffer_size, 8);
        m_buffer = nullptr;
    }
}

void CRecorder::AllocateBuffer()
{
    if (m_buffer == nullptr) {
        m_buffer = static_cast<std::uint8_t*>(m_memory.allocate(m_buffer_size, 8));
    }
}

void CRecorder::InitChannels()
{
    m_channels.clear();
    for (std::uint8_t i = 0; i < m_channel_count; ++i) {
        Channel channel;
        channel.index = i;
        m_channels.push_back(channel);
        m_address_objects.push_back(std::make_unique<CCommandDataAddress>());
    }
    Channel trigger;
    trigger.is_trigger = 1;
    trigger.data = reinterpret_cast<std::uint8_t*>(&m_trigger_data);
    trigger.index = m_channel_count;
    m_trigger_index = m_channel_count;
    m_channels.push_back(trigger);
    Channel timestamp;
    timestamp.is_timestamp = 1;
    timestamp.index = static_cast<std::uint8_t>(m_channel_count + 1);
    m_timestamp_index = static_cast<std::uint16_t>(m_channel_count + 1);
    m_channels.push_back(timestamp);
    m_points = 1000;
    m_gap = 0;
    RecomputePreTrigger();
}

// ------------------------------------------------------------ keywords

void CRecorder::RegisterCommands(CCommandList& list, UserMgmt::CDriveUserManager* users, std::uint64_t extra_low,
                                 std::uint32_t extra_high)
{
    using R = CRecorder;
    const std::string& p = m_prefix;
    const std::uint16_t inst = m_instance;
    auto name = [&p](const char* suffix) { return p + suffix; };

    auto read_only_bool = [&](std::uint16_t id, const char* suffix, std::function<bool(R*)> get) {
        list.RegisterCommand(new CReadOnlyCommand<bool>(id, name(suffix).c_str(), inst, 0, extra_low, extra_high, 1,
                                                        std::make_shared<CGetCmdDataReturnType<R, bool>>(this, get)));
    };
    auto action = [&](std::uint16_t id, const char* suffix, EStatus (R::*run)()) {
        auto* command = new CActionCommand(
            id, name(suffix).c_str(), inst, extra_low,
            std::make_shared<CSimpleActionCommandData<R>>(this, [run](R* r) { return (r->*run)(); }));
        command->AddFlags(0, extra_high);
        list.RegisterCommand(command);
    };
    auto info = [&](std::uint16_t id, const char* suffix, EStatus (R::*print)(CCharBuf&)) {
        list.RegisterCommand(new CInfoCommand<R>(id, name(suffix).c_str(), inst, this,
                                                 [print](R* r, CCharBuf& out) { return (r->*print)(out); }, extra_low,
                                                 extra_high));
    };
    auto read_write = [&]<typename T, typename S>(std::uint16_t id, const char* suffix, T deflt, T* field, S set,
                                                  std::shared_ptr<CCommandLimits> limits) -> CCommand* {
        auto* command = new CReadWriteCommand<T>(id, name(suffix).c_str(), inst, deflt, extra_low, extra_high, 1, false,
                                                 std::make_shared<CGetCmdDataDirect<T>>(field),
                                                 std::make_shared<CSetCmdDataReturnEStatus<R, T>>(
                                                     this, typename CSetCmdDataReturnEStatus<R, T>::Function(set)),
                                                 std::move(limits));
        list.RegisterCommand(command);
        return command;
    };

    read_only_bool(ID_ACTIVE, ".ACTIVE", [](R* r) { return r->m_state == RECORDING; });
    for (std::uint16_t ch = 1; ch <= m_channel_count; ++ch) {
        const bool extended = ch > BASE_CHANNELS;
        auto* command = new CRecorderChannelCommand(*this, list, users, static_cast<std::uint16_t>(ID_CH_BASE + ch),
                                                    p + ".CH" + std::to_string(ch), inst, ch,
                                                    extra_low | (extended ? ATT_HIDDEN : 0), extra_high);
        list.RegisterCommand(command);
        if (extended) {
            m_extended_channel_keywords.push_back(command);
        }
        if (ch <= 3) {
            m_default_text_keywords.push_back(command);
        }
    }
    info(ID_CHINFO, ".CHINFO", &R::PrintChannelInfo);
    read_only_bool(ID_DONE, ".DONE", [](R* r) { return r->m_state == IDLE || r->m_state == DONE || r->m_state == OFF; });
    read_write(ID_FEATURESEN, ".FEATURESEN", std::uint8_t{0}, &m_features_enabled,
               [](R* r, std::uint8_t v) { r->SetFeaturesEnabled(v != 0); return STATUS_SUCCESS; },
               std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1));
    // GAP reads back the keyword value, one more than the stored gap.
    list.RegisterCommand(new CReadWriteCommand<std::uint16_t>(
        ID_GAP, name(".GAP").c_str(), inst, 1, extra_low, extra_high, 1, false,
        std::make_shared<CGetCmdDataReturnType<R, std::uint16_t>>(
            this, [](R* r) { return static_cast<std::uint16_t>(r->m_gap + 1U); }),
        std::make_shared<CSetCmdDataReturnEStatus<R, std::uint16_t>>(this, &R::SetGap),
        std::make_shared<CCommandLimitsMinMax<std::uint16_t>>(1, 65535)));
    read_write(ID_NUMPOINTS, ".NUMPOINTS", std::uint32_t{1000}, &m_points, &R::SetNumPoints,
               std::make_shared<CCommandLimitsMinMaxCallback<R, std::uint32_t>>(
                   this, [](R*) { return std::uint32_t{1}; }, [](R* r) { return r->GetMaxPoints(); }));
    action(ID_OFF, ".OFF", &R::Off);
    info(ID_RETRIEVE, ".RETRIEVE", &R::PrintRetrieve);
    {
        auto* data = new CRecorderRetrieveDataCommand(
            ID_RETRIEVEDATA, name(".RETRIEVEDATA").c_str(), this,
            [](R* r, CCharBuf& out, std::uint16_t count, const char* const* arguments) {
                return r->PrintRetrieveData(out, count, arguments);
            },
            0, 1, extra_high);
        data->SetInstance(inst);
        data->SetExtendedTimeout(20);
        data->AddFlags(extra_low);
        list.RegisterCommand(data);
    }
    read_write(ID_RETRIEVEFRMT, ".RETRIEVEFRMT", std::uint8_t{2}, &m_retrieve_format, &R::SetRetrieveFormat,
               std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 2));
    info(ID_RETRIEVEHDR, ".RETRIEVEHDR", &R::PrintRetrieveHeader);
    read_write(ID_RETRIEVESIZE, ".RETRIEVESIZE", std::uint32_t{1000}, &m_retrieve_size, &R::SetRetrieveSize,
               std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(1, 4294967295U));
    list.RegisterCommand(new CRecorderRetrieveTimestampCommand(*this, list, name(".RETRIEVETIMESTAMP"), inst,
                                                               static_cast<std::uint16_t>(m_timestamp_index + 1),
                                                               extra_low, extra_high));
    read_write(ID_STOPTYPE, ".STOPTYPE", std::uint8_t{0}, &m_stop_type, &R::SetStopType,
               std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1));
    action(ID_TRIG, ".TRIG", &R::Arm);
    list.RegisterCommand(new CReadWriteCommand<std::uint32_t>(
        ID_TRIGMASK, name(".TRIGMASK").c_str(), inst, 0, extra_low, extra_high, 1, false,
        std::make_shared<CGetCmdDataReturnType<R, std::uint32_t>>(
            this, [](R* r) { return static_cast<std::uint32_t>(r->m_trigger_mask); }),
        std::make_shared<CSetCmdDataReturnEStatus<R, std::uint32_t>>(this, &R::SetTriggerMask),
        std::make_shared<CCommandLimitsMinMax<std::uint32_t>>(0, 4294967295U)));
    {
        auto* trigger = new CRecorderTriggerChannelCommand(*this, list, users, ID_TRIGPARAM, name(".TRIGPARAM"), inst,
                                                           static_cast<std::uint16_t>(m_trigger_index + 1), extra_low,
                                                           extra_high);
        list.RegisterCommand(trigger);
        m_default_text_keywords.push_back(trigger);
    }
    CCommand* position = read_write(ID_TRIGPOS, ".TRIGPOS", std::uint8_t{10}, &m_trigger_position,
                                    &R::SetTriggerPosition, std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 99));
    position->SetUnits(" [%]");
    read_write(ID_TRIGSLOPE, ".TRIGSLOPE", std::uint8_t{0}, &m_trigger_slope, &R::SetTriggerSlope,
               std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1));
    read_write(ID_TRIGTYPE, ".TRIGTYPE", std::uint8_t{0}, &m_trigger_type, &R::SetTriggerType,
               std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 5));
    // TRIGVAL is an observed keyword; the recorder binds no observer
    // registration, so attaching one answers false.
    list.RegisterCommand(new CReadWriteObserved<double>(
        ID_TRIGVAL, name(".TRIGVAL").c_str(), inst, 0.0, extra_low, extra_high, 1,
        std::make_shared<CGetCmdDataDirect<double>>(&m_trigger_value),
        std::make_shared<CSetCmdDataReturnEStatus<R, double>>(this, &R::SetTriggerValue),
        std::make_shared<CCommandLimitsMinMax<double>>(-1.0e300, 1.0e300), nullptr));
}

// ------------------------------------------------------------ channels

EStatus CRecorderChannelCommand::Bind(const char* text)
{
    const std::string value = text != nullptr ? text : "";
    for (const char* word : {"0", "clr", "clear", "Empty", ""}) {
        if (strcasecmp(value.c_str(), word) == 0) {
            return m_recorder.ClearChannel(m_channel);
        }
    }
    if (value.size() > CRecorder::MAX_CHANNEL_TEXT) {
        return CmdStatus::TooManyCharacters;
    }
    const std::vector<std::string> words = Split(value, ' ', MAX_WORDS);
    if (words.empty()) {
        return m_recorder.ClearChannel(m_channel);
    }
    CCommand* keyword = Found(m_list.FindCommand(words[0]));
    if (keyword != nullptr && keyword->GetId() != 0) {
        std::uint16_t instance = 0;
        if (keyword->IsArray()) {
            if (words.size() < 2) {
                return CmdStatus::WrongArgumentCount;
            }
            char* end = nullptr;
            errno = 0;
            const unsigned long index = std::strtoul(words[1].c_str(), &end, 0);
            std::uint16_t first = 0;
            std::uint16_t last = 0;
            if (end == words[1].c_str() || *end != '\0' || errno != 0 ||
                keyword->GetIndexRange(first, last) != STATUS_SUCCESS || index < first || index > last) {
                return CmdStatus::InvalidIndex;
            }
            instance = static_cast<std::uint16_t>(index);
        }
        return m_recorder.SetChannel(m_channel, keyword, instance);
    }
    return BindAddress(words[0]);
}

EStatus CRecorderChannelCommand::BindAddress(const std::string& word)
{
    const std::vector<std::string> parts = Split(word, '.', 5);
    if (parts.size() > 4) {
        return CmdStatus::InvalidAddress;
    }
    const char* p[4] = {nullptr, nullptr, nullptr, nullptr};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        p[i] = parts[i].c_str();
    }
    std::uintptr_t address = 0;
    std::uint8_t type = 0;
    bool is_variable = false;
    const EStatus status = CDebugVariable::ResolveAddress(static_cast<std::uint32_t>(parts.size()), p[0], p[1], p[2],
                                                          p[3], address, type, is_variable);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    if (!CMemoryAccess::IsAligned(address, type)) {
        return CmdStatus::InvalidAddress;
    }
    if (!is_variable && (m_users == nullptr || m_users->RoleLevel() < 1)) {
        return CmdStatus::InsufficientPrivilege;
    }
    // Only the bytes of a registered debug variable can be bound, whatever
    // the role: a sampler would read the cell every cycle.
    if (address == 0 || !CDebugVariable::IsRegisteredRange(address, CMemoryAccess::Size(type))) {
        return CmdStatus::InvalidAddress;
    }
    CCommandDataAddress* object = m_recorder.GetAddressObject(m_channel);
    if (object == nullptr) {
        return CmdStatus::InvalidIndex;
    }
    object->SetCell(address, type, word);
    return m_recorder.SetChannel(m_channel, object, 0);
}

CCommandDataAddress* CRecorder::GetAddressObject(std::uint16_t channel)
{
    if (channel == m_trigger_index + 1U) {
        return &m_trigger_address;
    }
    if (channel >= 1 && channel <= m_channel_count) {
        return m_address_objects[channel - 1U].get();
    }
    return nullptr;
}

EStatus CRecorder::SetChannel(std::uint16_t channel, CCommand* keyword, std::uint16_t instance)
{
    if (channel == 0 || channel - 1U >= m_channels.size()) {
        return CmdStatus::InvalidIndex;
    }
    Channel& entry = m_channels[channel - 1U];
    if (m_features_enabled == 0 && channel > BASE_CHANNELS && entry.is_trigger == 0 && entry.is_timestamp == 0) {
        return CmdStatus::InvalidIndex;
    }
    if (keyword != nullptr && !keyword->IsRecordable()) {
        if (keyword->GetId() != 0) {
            return CmdStatus::NotRecordable;
        }
        if (entry.is_trigger != 0 || entry.is_timestamp != 0) {
            return CmdStatus::NotTriggerParameter;
        }
    }
    entry.instance = instance;
    entry.keyword = keyword;
    entry.name = keyword != nullptr ? keyword->GetName() : "Empty";
    if (keyword != nullptr && keyword->IsArray()) {
        entry.name += " " + std::to_string(instance);
    }
    ClampPoints();
    if (entry.is_trigger != 0) {
        return ConvertTriggerValue(false);
    }
    return STATUS_SUCCESS;
}

EStatus CRecorder::ClearChannel(std::uint16_t channel)
{
    if (channel == 0 || channel - 1U >= m_channels.size()) {
        return CmdStatus::InvalidIndex;
    }
    Channel& entry = m_channels[channel - 1U];
    entry.keyword = nullptr;
    entry.instance = 0;
    entry.name = "Empty";
    return STATUS_SUCCESS;
}

std::uint32_t CRecorder::SampleWidth(std::uint8_t type) { return CMemoryAccess::ElementSize(type); }

std::uint32_t CRecorder::GetMaxPoints() const
{
    if (m_features_enabled == 0) {
        return POINTS_WITHOUT_FEATURES;
    }
    std::uint32_t sum = 0;
    for (const Channel& channel : m_channels) {
        if (channel.keyword == nullptr || channel.is_trigger != 0 || (channel.is_timestamp != 0 && m_timestamps_on == 0)) {
            continue;
        }
        sum += SampleWidth(channel.keyword->GetDataType());
    }
    const std::uint32_t limit = sum != 0 ? m_buffer_size / sum : m_buffer_size / m_channel_count;
    return limit < POINT_LIMIT_MAX ? limit : POINT_LIMIT_MAX;
}

void CRecorder::ClampPoints()
{
    const std::uint32_t limit = GetMaxPoints();
    if (m_points > limit) {
        m_points = limit;
        RecomputePreTrigger();
    }
}

void CRecorder::SetFeaturesEnabled(bool enabled)
{
    const std::uint8_t value = enabled ? 1 : 0;
    if (value == m_features_enabled) {
        return;
    }
    m_features_enabled = value;
    for (CCommand* command : m_extended_channel_keywords) {
        if (enabled) {
            command->ClearFlags(ATT_HIDDEN);
        } else {
            command->AddFlags(ATT_HIDDEN);
            command->ResetToDefault();
        }
    }
    if (!enabled) {
        // Without keywords (a recorder not registered) the channels still go.
        for (std::uint16_t ch = BASE_CHANNELS + 1; ch <= m_channel_count; ++ch) {
            ClearChannel(ch);
        }
    }
    ClampPoints();
    m_state = IDLE;
}

void CRecorder::SetDefaultChannels(CCommandList& list, bool power_supply)
{
    struct Default
    {
        const char* name;
        std::uint16_t instance;
    };
    const Default drive[] = {{"AXIS1.IL.FB", 1}, {"AXIS1.VL.CMD", 1}, {"AXIS1.VL.FB", 1}, {"AXIS1.IL.FB", 1}};
    const Default supply[] = {{"DIN#.STATE", 1}, {"DIN#.STATE", 2}, {"VBUS.VALUE", 1}, {"VBUS.VALUE", 1}};
    const Default* table = power_supply ? supply : drive;
    const std::uint16_t channels[] = {1, 2, 3, static_cast<std::uint16_t>(m_trigger_index + 1)};
    for (std::size_t i = 0; i < 4; ++i) {
        CCommand* keyword = Found(list.FindInstance(table[i].name, table[i].instance));
        if (keyword == nullptr) {
            VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Recorder default channel %s is not available",
                    CCommand::ExpandName(table[i].name, table[i].instance).c_str());
            continue;
        }
        if (SetChannel(channels[i], keyword, 0) == STATUS_SUCCESS && i < m_default_text_keywords.size()) {
            static_cast<CRecorderChannelCommand*>(m_default_text_keywords[i])->SetDefaultText(keyword->GetName());
        }
    }
    CCommand* tick = Found(list.FindCommand("DRV.TICKCOUNT"));
    if (tick == nullptr) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Recorder default channel %s is not available",
                "DRV.TICKCOUNT");
    } else {
        SetChannel(static_cast<std::uint16_t>(m_timestamp_index + 1), tick, 0);
    }
}

// ------------------------------------------------------------ setters

EStatus CRecorder::SetGap(std::uint16_t gap)
{
    if (gap == 0) {
        return CmdStatus::BelowMinimum;
    }
    if (IsBusy()) {
        return CmdStatus::ProcessActive;
    }
    m_gap = static_cast<std::uint16_t>(gap - 1U);
    return STATUS_SUCCESS;
}

EStatus CRecorder::SetNumPoints(std::uint32_t points)
{
    if (points == 0) {
        return CmdStatus::BelowMinimum;
    }
    if (points > GetMaxPoints()) {
        return CmdStatus::AboveMaximum;
    }
    if (IsBusy()) {
        return CmdStatus::ProcessActive;
    }
    m_points = points;
    RecomputePreTrigger();
    return STATUS_SUCCESS;
}

EStatus CRecorder::SetTriggerPosition(std::uint8_t percent)
{
    if (percent > 99) {
        return CmdStatus::AboveMaximum;
    }
    if (IsBusy()) {
        return CmdStatus::ProcessActive;
    }
    m_trigger_position = percent;
    RecomputePreTrigger();
    return STATUS_SUCCESS;
}

EStatus CRecorder::SetTriggerType(std::uint8_t type)
{
    if (type > 5) {
        return CmdStatus::AboveMaximum;
    }
    if (IsBusy()) {
        return CmdStatus::ProcessActive;
    }
    m_trigger_type = type;
    return STATUS_SUCCESS;
}

EStatus CRecorder::SetStopType(std::uint8_t type)
{
    if (type > 1) {
        return CmdStatus::AboveMaximum;
    }
    m_stop_type = type;
    return STATUS_SUCCESS;
}

EStatus CRecorder::SetRetrieveSize(std::uint32_t size)
{
    if (size == 0) {
        return CmdStatus::BelowMinimum;
    }
    m_retrieve_size = size;
    return STATUS_SUCCESS;
}

EStatus CRecorder::SetTriggerMask(std::uint32_t mask)
{
    m_trigger_mask = static_cast<std::int64_t>(mask);
    return STATUS_SUCCESS;
}

EStatus CRecorder::SetTriggerValue(double value)
{
    m_trigger_value = value;
    return ConvertTriggerValue(true);
}

EStatus CRecorder::ConvertTriggerValue(bool from_setter)
{
    if (IsBusy()) {
        return CmdStatus::ProcessActive;
    }
    CCommand* keyword = m_channels[m_trigger_index].keyword;
    if (keyword == nullptr) {
        return STATUS_SUCCESS;
    }
    const std::uint8_t type = keyword->GetDataType();
    if (type == 0) {
        VRX_LOG(SOURCE_PATH, Log::Thread, Log::Warning, "Trigger value for %s has unknown type", keyword->GetName());
        return CmdStatus::InvalidData;
    }
    const bool is_double = IsDoubleTriggerType(type);
    const EStatus status = ConvertTriggerLevel(*keyword, is_double);
    if (status != STATUS_SUCCESS && !from_setter) {
        m_trigger_value = 0.0;
        m_trigger_level = is_double ? std::bit_cast<std::int64_t>(0.0) : 0;
        m_level_is_double = is_double ? 1 : 0;
    }
    return status;
}

void CRecorder::FollowTriggerUnits()
{
    CCommand* keyword = m_channels[m_trigger_index].keyword;
    if (IsBusy() || keyword == nullptr || keyword->GetDataType() == 0) {
        return;
    }
    // A value the conversion in force refuses leaves the level, as a
    // refused TRIGVAL write does.
    (void)ConvertTriggerLevel(*keyword, IsDoubleTriggerType(keyword->GetDataType()));
}

EStatus CRecorder::ConvertTriggerLevel(CCommand& keyword, bool is_double)
{
    if (is_double) {
        // The double conversion takes a 32-bit whole number: the fraction is
        // cut, and a value past the 32-bit range is held at its nearest end.
        double internal = 0.0;
        const EStatus status = keyword.ToInternal(ConvertRounding::ToInt32Saturated(m_trigger_value), &internal);
        if (status == STATUS_SUCCESS) {
            m_trigger_level = std::bit_cast<std::int64_t>(internal);
            m_level_is_double = 1;
        }
        return status;
    }
    // The integer conversion takes a 64-bit whole number: the fraction is
    // cut, and a value past the 64-bit range is held at its nearest end; the
    // channel keyword's conversion then takes or refuses it as any other.
    // A value shown as a whole number of the channel's steps is that number.
    // Both conversions round, so the level is the internal value nearest to
    // the converted one that the channel reads as the number, when one does.
    const std::int64_t user = ConvertRounding::TruncToInt64(
        NearestReading::WholeSteps(m_trigger_value, IsFloatChannel(keyword) ? 1000.0 : 1.0));
    std::int64_t internal = 0;
    const EStatus status = keyword.ToInternal(user, &internal);
    if (status == STATUS_SUCCESS) {
        const std::optional<std::int64_t> level = NearestReading::FindReading(
            internal, INT64_MIN, INT64_MAX, user,
            [&keyword](std::int64_t candidate, std::int64_t& shown) {
                return keyword.ToUser(candidate, &shown) == STATUS_SUCCESS;
            },
            [](std::int64_t shown, std::int64_t written) { return shown == written; });
        m_trigger_level = level.value_or(internal);
        m_level_is_double = 0;
    }
    return status;
}

// ------------------------------------------------------------ recording

EStatus CRecorder::Off()
{
    m_state = OFF;
    return STATUS_SUCCESS;
}

EStatus CRecorder::Arm()
{
    if (m_buffer == nullptr) {
        return CmdStatus::NotEnoughMemory;
    }
    if (m_trigger_type == TRIGGER_EVENT) {
        m_event_flag = false;
    } else if (m_trigger_type != TRIGGER_IMMEDIATE && m_channels[m_trigger_index].keyword == nullptr) {
        return CmdStatus::NotTriggerParameter;
    }
    bool any = false;
    for (std::uint16_t i = 0; i < m_channel_count; ++i) {
        if (m_channels[i].keyword != nullptr && m_channels[i].keyword->IsAvailable()) {
            any = true;
            break;
        }
    }
    if (!any) {
        return CmdStatus::AllChannelsEmpty;
    }
    if (IsBusy()) {
        return CmdStatus::ProcessActive;
    }
    // Every area must lie inside the buffer: the timestamp channel gets one
    // only while it counts into the point limit.
    const std::uint64_t limit = GetMaxPoints();
    std::uint64_t needed = 0;
    std::uint32_t sum = 0;
    for (const Channel& channel : m_channels) {
        if (channel.keyword == nullptr || channel.is_trigger != 0 || (channel.is_timestamp != 0 && m_timestamps_on == 0)) {
            continue;
        }
        const std::uint32_t width = SampleWidth(channel.keyword->GetDataType());
        needed += limit * width;
        sum += width;
    }
    if (needed > m_buffer_size) {
        return CmdStatus::NotEnoughMemory;
    }
    m_armed_pre_trigger_points = m_pre_trigger_points;
    std::uint8_t* next = m_buffer;
    for (Channel& channel : m_channels) {
        if (channel.is_trigger != 0) {
            continue;
        }
        if (channel.keyword == nullptr || (channel.is_timestamp != 0 && m_timestamps_on == 0)) {
            channel.data = nullptr;
            continue;
        }
        channel.data = next;
        next += limit * SampleWidth(channel.keyword->GetDataType());
    }
    m_armed_gap = m_gap;
    m_armed_points = m_points;
    m_armed_channels = m_channels;
    m_armed_trigger_index = m_trigger_index;
    m_armed_timestamp_index = m_timestamp_index;
    m_sample_width_sum = static_cast<std::uint16_t>(sum);
    if (sum == 0) {
        return CmdStatus::AllChannelsEmpty;
    }
    m_start_position = 0;
    m_read_position = 0;
    m_handed_out = 0;
    m_record_count = 0;
    m_write_position = 0;
    m_most_samples_in_buffer = 0;
    m_points_to_record_after_trigger =
        m_points - (m_trigger_type != TRIGGER_IMMEDIATE ? m_armed_pre_trigger_points : 0U);
    m_state = m_trigger_type == TRIGGER_IMMEDIATE ? RECORDING : ARMED;
    return STATUS_SUCCESS;
}

void CRecorder::FillChannels(RecordingInfo& info) const
{
    for (std::uint16_t i = 0; i < m_armed_channels.size(); ++i) {
        const Channel& channel = m_armed_channels[i];
        if (channel.is_trigger != 0 || channel.is_timestamp != 0 || channel.keyword == nullptr ||
            channel.keyword->GetId() == 0 || channel.data == nullptr) {
            continue;
        }
        info.channels.push_back({channel.keyword, channel.data, channel.name});
    }
}

EStatus CRecorder::CheckRetrievable(RecordingInfo& info) const
{
    if (m_buffer == nullptr) {
        return CmdStatus::NotEnoughMemory;
    }
    info = RecordingInfo{};
    if (m_stop_type == STOP_WHEN_DONE && m_state != DONE) {
        return CmdStatus::NotFinished;
    }
    return STATUS_SUCCESS;
}

EStatus CRecorder::GetRecordingInfo(RecordingInfo& info)
{
    const EStatus ready = CheckRetrievable(info);
    if (ready != STATUS_SUCCESS) {
        return ready;
    }
    if (m_trigger_type == TRIGGER_IMMEDIATE) {
        info.start = m_write_position;
    } else {
        info.start = m_write_position >= m_armed_pre_trigger_points
                         ? m_write_position - m_armed_pre_trigger_points
                         : m_write_position + m_armed_points - m_armed_pre_trigger_points;
    }
    info.points = m_armed_points;
    info.samples = m_armed_points;
    info.gap = m_gap + 1U;
    FillChannels(info);
    return STATUS_SUCCESS;
}

EStatus CRecorder::GetRetrieveInfo(RecordingInfo& info, const std::uint32_t* start)
{
    const EStatus ready = CheckRetrievable(info);
    if (ready != STATUS_SUCCESS) {
        return ready;
    }
    std::uint32_t available = 0;
    if (start == nullptr) {
        available = m_trigger_type == TRIGGER_IMMEDIATE ? m_record_count - m_handed_out
                                                        : m_armed_pre_trigger_points - m_handed_out + m_record_count;
    } else if (*start >= m_record_count) {
        available = 0;
        m_handed_out = 0;
    } else {
        m_handed_out = 0;
        if (m_trigger_type == TRIGGER_IMMEDIATE) {
            m_read_position = m_write_position + *start;
            available = m_record_count - *start;
        } else {
            std::uint32_t position = m_write_position + *start;
            if (m_armed_pre_trigger_points > position) {
                position += m_armed_points;
            }
            m_read_position = position - m_armed_pre_trigger_points;
            available = m_armed_pre_trigger_points + m_record_count;
        }
    }
    if (m_armed_points != 0) {
        m_read_position %= m_armed_points;
    }
    info.points = m_armed_points;
    if (m_stop_type == STOP_CONTINUOUS && available >= m_armed_points) {
        m_read_position = m_start_position;
        m_state = IDLE;
        m_handed_out = m_record_count;
        return CmdStatus::BufferOverflow;
    }
    info.gap = m_gap + 1U;
    info.start = m_read_position;
    FillChannels(info);
    std::uint32_t count = m_retrieve_size < m_armed_points ? m_retrieve_size : m_armed_points;
    count = count < available ? count : available;
    info.samples = count;
    if (start == nullptr) {
        m_handed_out += count;
    }
    if (m_armed_points != 0) {
        m_read_position = static_cast<std::uint32_t>((static_cast<std::uint64_t>(m_read_position) + count) % m_armed_points);
    }
    return STATUS_SUCCESS;
}

// ------------------------------------------------------------ text writers

void CRecorder::WriteRecordingHeader(const RecordingInfo& info, CCharBuf& out)
{
    out << "Recording\r\n";
    out << info.points << ',' << info.gap << "\r\n";
    for (std::size_t i = 0; i < info.channels.size(); ++i) {
        if (i != 0) {
            out << ',';
        }
        out << info.channels[i].name << UnitsOf(*info.channels[i].keyword);
    }
    out << "\r\n";
}

void CRecorder::WriteCount(std::uint32_t count, std::uint8_t format, CCharBuf& out)
{
    switch (format) {
    case FORMAT_DECIMAL: out << count << "\r\n"; break;
    case FORMAT_HEX: PutHex(count, false, out); out << "\r\n"; break;
    case FORMAT_COMPACT: out.AppendCompact32(count); out << ';'; break;
    default: break;
    }
}

namespace {

// What the writers need of one channel, taken once per retrieval.
struct ChannelForm
{
    CCommand* keyword;
    const std::uint8_t* area;
    std::uint8_t type;
    bool is_double;
    bool is_float;
};

// The 8-byte double at `at` passed through the keyword's internal-to-user
// conversion (the double bits as the command word); the recorded value when
// the conversion fails.
double DoubleUserValue(CCommand& keyword, const std::uint8_t* at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    std::uint64_t user = 0;
    return std::bit_cast<double>(keyword.ToUser(word, &user) == STATUS_SUCCESS ? user : word);
}

void WriteValue(const ChannelForm& channel, std::uint16_t position, std::uint8_t format, CCharBuf& out)
{
    CCommand& command = *channel.keyword;
    const std::uint8_t type = channel.type;
    // Code 0 writes nothing; so do the codes without a readable element
    // (text), instead of stopping the drive on a broken invariant.
    if (!CMemoryAccess::HasElementValue(type)) {
        return;
    }
    const std::uint8_t* area = channel.area;
    const auto base = reinterpret_cast<std::uintptr_t>(area);
    const bool is_double = channel.is_double;
    if (is_double && format != CRecorder::FORMAT_DECIMAL) {
        const double value = DoubleUserValue(command, area + static_cast<std::size_t>(position) * 8U);
        const double scaled = value * (format == CRecorder::FORMAT_HEX ? 1000000.0 : 10.0);
        const std::int64_t truncated = ConvertRounding::TruncToInt64(scaled);
        if (format == CRecorder::FORMAT_HEX) {
            out << "F6";
            PutSignedHex(truncated, out);
        } else {
            out.AppendCompact64(truncated);
        }
        return;
    }
    const std::uint64_t raw = CMemoryAccess::ReadElement(type, base, position);
    std::int64_t user = static_cast<std::int64_t>(raw);
    if (!is_double) {
        std::int64_t converted = 0;
        if (command.ToUser(static_cast<std::int64_t>(raw), &converted) == STATUS_SUCCESS) {
            user = converted;
        }
    }
    const auto low = static_cast<std::uint32_t>(user);
    if (format == CRecorder::FORMAT_DECIMAL) {
        if (channel.is_float) {
            if (type >= 1 && type <= 6) {
                PutThousandths(static_cast<std::int32_t>(low), false, out);
            } else {
                PutThousandths(user, type == 8, out);
            }
            return;
        }
        switch (type) {
        // Integers in the reply buffer's current number format.
        case 1: out << static_cast<std::int8_t>(low); return;
        case 2: out << static_cast<std::uint8_t>(low); return;
        case 3: out << static_cast<std::int16_t>(low); return;
        case 4: out << static_cast<std::uint16_t>(low); return;
        case 5: out << static_cast<std::int32_t>(low); return;
        case 6: out << low; return;
        case 8: out << static_cast<std::uint64_t>(user); return;
        case 14: {
            char text[64];
            const double value = DoubleUserValue(command, reinterpret_cast<const std::uint8_t*>(&raw));
            const int n = std::snprintf(text, sizeof text, "%f", value);
            out << std::string_view(text, n > 0 && static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : 0U);
            return;
        }
        default: out << user; return;
        }
    }
    if (channel.is_float) {
        out << "F3";
        PutSignedHex(user, out);
        return;
    }
    if (format == CRecorder::FORMAT_HEX) {
        switch (type) {
        case 1:
        case 3:
        case 5: PutSignedHex(static_cast<std::int32_t>(low), out); return;
        case 2:
        case 4:
        case 6: PutHex(low, false, out); return;
        case 8: PutHex(static_cast<std::uint64_t>(user), false, out); return;
        default: PutSignedHex(user, out); return;
        }
    }
    switch (type) {
    case 1:
    case 3:
    case 5: PutCompact(CompactSigned32(static_cast<std::int32_t>(low)), out); return;
    case 2:
    case 4: out.AppendCompact32(low); return;
    // Unsigned 32-bit values in 64 bits, so that the top bit is kept.
    case 6:
    case 8: PutCompact((type == 6 ? std::uint64_t{low} : static_cast<std::uint64_t>(user)) << 1U, out); return;
    default: out.AppendCompact64(user); return;
    }
}

}  // namespace

void CRecorder::WriteSamples(const RecordingInfo& info, std::uint8_t format, CCharBuf& out)
{
    if (format > FORMAT_COMPACT || info.points == 0) {
        return;
    }
    const std::string_view point_end = format == FORMAT_COMPACT ? ";" : "\r\n";
    // Point counts never exceed 65535 (the point limit), so 16 bits suffice.
    const auto count = static_cast<std::uint16_t>(info.samples > POINT_LIMIT_MAX ? POINT_LIMIT_MAX : info.samples);
    auto position = static_cast<std::uint32_t>(info.start % info.points);
    std::vector<ChannelForm> channels;
    for (const RecordingInfo::DataChannel& channel : info.channels) {
        channels.push_back({channel.keyword, channel.data, channel.keyword->GetDataType(),
                            IsDoubleChannel(*channel.keyword), IsFloatChannel(*channel.keyword)});
    }
    for (std::uint16_t k = 0; k < count; ++k) {
        for (std::size_t c = 0; c < channels.size(); ++c) {
            if (c != 0) {
                out << ',';
            }
            WriteValue(channels[c], static_cast<std::uint16_t>(position), format, out);
        }
        out << point_end;
        if (++position == info.points) {
            position = 0;
        }
    }
}

EStatus CRecorder::PrintRetrieveHeader(CCharBuf& out)
{
    RecordingInfo info;
    const EStatus status = GetRecordingInfo(info);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    WriteRecordingHeader(info, out);
    return STATUS_SUCCESS;
}

EStatus CRecorder::PrintRetrieve(CCharBuf& out)
{
    RecordingInfo info;
    const EStatus status = GetRecordingInfo(info);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    WriteRecordingHeader(info, out);
    WriteSamples(info, m_retrieve_format, out);
    return STATUS_SUCCESS;
}

EStatus CRecorder::PrintRetrieveData(CCharBuf& out, std::uint16_t count, const char* const* arguments)
{
    std::uint32_t start = 0;
    if (count != 0) {
        const char* text = arguments[0];
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = std::strtoull(text, &end, 0);
        if (text[0] == '-' || end == text || *end != '\0' || errno != 0 || value > 65535U) {
            return CmdStatus::WrongArgument;
        }
        start = static_cast<std::uint32_t>(value);
    }
    RecordingInfo info;
    const EStatus status = GetRetrieveInfo(info, count != 0 ? &start : nullptr);
    if (status != STATUS_SUCCESS) {
        return status;
    }
    WriteCount(info.samples, m_retrieve_format, out);
    WriteSamples(info, m_retrieve_format, out);
    return STATUS_SUCCESS;
}

EStatus CRecorder::PrintChannelInfo(CCharBuf& out)
{
    for (const Channel& channel : m_channels) {
        if (channel.is_trigger != 0 || channel.keyword == nullptr || channel.keyword->GetId() == 0) {
            continue;
        }
        CCommand& keyword = *channel.keyword;
        char tag[24];
        if (channel.is_timestamp != 0) {
            std::snprintf(tag, sizeof tag, "TIMESTAMP.");
        } else {
            std::snprintf(tag, sizeof tag, "CH%d.", channel.index + 1);
        }
        const std::uint8_t type = keyword.GetDataType();
        out << tag << "NAME: " << keyword.GetName() << "\r\n";
        out << tag << "WIDTH: " << static_cast<std::int32_t>(SampleWidth(type)) << "\r\n";
        if (type <= 23) {
            if (type == 0 || type == 9 || type == 10 || type == 11 || type == 15) {
                return CmdStatus::UnknownDataType;
            }
            out << tag << ((type == 13 || type == 14 || type == 16) ? "TYPE: Float\r\n" : "TYPE: Integer\r\n");
            double factor = 0.0;
            const EStatus status = keyword.GetScaleFactor(&factor);
            if (status != STATUS_SUCCESS) {
                return status;
            }
            if (IsFloatChannel(keyword)) {
                factor /= 1000.0;
            }
            char scale[64];
            std::snprintf(scale, sizeof scale, "SCALE: %.*e\r\n", 17, factor);
            out << tag << scale;
        }
        switch (keyword.GetFieldbusType()) {
        case FieldbusDataType::Position: out << tag << "SCALETYPE: Position\r\n"; break;
        case FieldbusDataType::Velocity: out << tag << "SCALETYPE: Velocity\r\n"; break;
        case FieldbusDataType::Acceleration: out << tag << "SCALETYPE: Acceleration\r\n"; break;
        default: out << tag << "SCALETYPE: Other\r\n"; break;
        }
        const char* units = UnitsOf(keyword);
        if (units[0] != '\0') {
            out << tag << "UNITS:" << units << "\r\n";
        } else {
            out << tag << "UNITS: []\r\n";
        }
    }
    return STATUS_SUCCESS;
}
