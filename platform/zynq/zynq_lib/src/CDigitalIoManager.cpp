#include "CDigitalIoManager.h"

#include <algorithm>
#include <new>
#include <string>

#include "CCommand.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CCommandPolicies.h"
#include "CCommandRequest.h"
#include "CDigitalIoCfgGroup.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "Log.h"
#include "LoggedInIndicator.h"

namespace {

using CmdPolicy::Getter;
using CmdPolicy::Limits;
using CmdPolicy::Setter;
using C = CDigitalIo;
using Item = SDigitalIoConfig;

constexpr const char* LOG_NO_CONFIGURATION = "IO configuration has not been created. EDS file is corrupted.";
constexpr const char* LOG_ALLOCATION_FAILED = "Failed to allocate memory for digital IO";
constexpr const char* LOG_ITEM_LEFT_OUT = "Digital IO item left out (Id %d, Type %d, BitOffset %d)";
constexpr const char* INPUT_SOURCES_TITLE = "Input Sources";

constexpr std::uint8_t FAULT_OUTPUT_WHEN_UNSET = 9;
constexpr std::uint8_t DIGITAL_IO_MANAGER_FILTER_MAXIMUM = 4;

constexpr std::uint64_t DIGITAL_IO_MANAGER_NV_G = ATT_NV | ATT_GROUPED;

std::shared_ptr<CGetCommandData> StateGetter(C* channel)
{
    return Getter<bool>(channel, [](C* c) { return c->GetState(); });
}

std::shared_ptr<CSetCommandData> UserStateSetter(C* channel)
{
    return Setter<bool>(channel, [](C* c, bool v) {
        c->SetUserState(v);
        return EStatus{STATUS_SUCCESS};
    });
}

std::uint16_t Instance(const CDigitalIo& channel) { return static_cast<std::uint16_t>(channel.GetNumber()); }
}  // namespace

CDigitalIoManager::CDigitalIoManager(const CFpgaDigitalIO& fpga, std::uint8_t enable_bit, std::uint32_t enable_config)
    : m_rearrangers(std::make_unique<SRearrangerSet>(SRearrangerSet{{}, {}, {}, fpga})),
      m_fpga(fpga),
      m_enable_bit(enable_bit)
{
    m_input_sources_description.title = INPUT_SOURCES_TITLE;
    m_input_sources_description.values[0] = "No Source";
    if (enable_bit != NO_ENABLE_BIT && enable_bit < 32) {
        (void)m_fpga.WriteConfig(enable_bit, enable_config);
    }
}

CDigitalIoManager::~CDigitalIoManager() = default;

EStatus CDigitalIoManager::CreateDigitalIos(const CDigitalIoCfgGroup& group)
{
    if (group.GetCount() == 0) {
        VRX_LOG(CDigitalIoManager::SOURCE_PATH, Log::Thread, Log::Error, "%s", LOG_NO_CONFIGURATION);
        return CmdStatus::UnknownFault;
    }
    m_rearrangers->inputs.Clear();
    m_rearrangers->outputs.Clear();
    m_rearrangers->dios.Clear();
    m_output_rearranger.Clear();
    m_inputs.clear();
    m_outputs.clear();
    m_dios.clear();

    for (const SDigitalIoConfig& item : group) {
        if (item.Type != Item::TYPE_INPUT && item.Type != Item::TYPE_OUTPUT && item.Type != Item::TYPE_BIDIRECTIONAL) {
            continue;
        }
        // The board description can be edited: an item that would break a
        // rearranger, a channel number or a keyword identity is left out
        // and the other channels are built.
        const std::uint32_t target = item.Id == 0 ? 32 : item.Id - 1u;
        ChannelList& list = item.Type == Item::TYPE_INPUT ? m_inputs : (item.Type == Item::TYPE_OUTPUT ? m_outputs : m_dios);
        CBitRearranger& rearranger = item.Type == Item::TYPE_INPUT
                                         ? m_rearrangers->inputs
                                         : (item.Type == Item::TYPE_OUTPUT ? m_rearrangers->outputs : m_rearrangers->dios);
        bool usable = item.Id != 0 && rearranger.CanAdd(item.BitOffset, target);
        if (usable && item.Type == Item::TYPE_OUTPUT) {
            usable = m_output_rearranger.CanAdd(target, item.BitOffset);
        }
        for (const auto& existing : list) {
            usable = usable && existing->GetNumber() != item.Id;
        }
        if (!usable) {
            VRX_LOG(CDigitalIoManager::SOURCE_PATH, Log::Thread, Log::Error, LOG_ITEM_LEFT_OUT, static_cast<int>(item.Id),
                    static_cast<int>(item.Type), static_cast<int>(item.BitOffset));
            continue;
        }
        std::unique_ptr<CDigitalIo> channel(new (std::nothrow) CDigitalIo(
            item.Id, item.Type, item.BitOffset, item.Cfg, item.HwTypes, item.ConnectorId, m_fpga, *this));
        if (!channel) {
            VRX_LOG(CDigitalIoManager::SOURCE_PATH, Log::Thread, Log::Error, "%s", LOG_ALLOCATION_FAILED);
            return CmdStatus::UnknownFault;
        }
        rearranger.Add(item.BitOffset, target);
        if (item.Type == Item::TYPE_OUTPUT) {
            m_output_rearranger.Add(target, item.BitOffset);
        }
        list.push_back(std::move(channel));
    }
    m_default_fault_output = group.GetDefaultFaultOutput();

    std::vector<std::uint8_t> inputs;
    std::vector<std::uint8_t> sources{0};
    std::vector<std::uint8_t> outputs;
    std::vector<std::uint8_t> dios;
    for (const auto& input : m_inputs) {
        const auto n = static_cast<std::uint8_t>(input->GetNumber());
        inputs.push_back(n);
        sources.push_back(n);
        m_input_sources_description.values[n] = "DIN" + std::to_string(n);
    }
    for (const auto& dio : m_dios) {
        const auto n = static_cast<std::uint8_t>(dio->GetNumber());
        sources.push_back(static_cast<std::uint8_t>(n + CDigitalIoManager::DIO_SOURCE_OFFSET));
        m_input_sources_description.values[static_cast<std::int16_t>(n + CDigitalIoManager::DIO_SOURCE_OFFSET)] =
            "DIO" + std::to_string(n);
        dios.push_back(n);
    }
    for (const auto& output : m_outputs) {
        outputs.push_back(static_cast<std::uint8_t>(output->GetNumber()));
    }
    m_input_numbers = std::make_shared<const std::vector<std::uint8_t>>(std::move(inputs));
    m_input_sources = std::make_shared<const std::vector<std::uint8_t>>(std::move(sources));
    m_output_numbers = std::make_shared<const std::vector<std::uint8_t>>(std::move(outputs));
    m_dio_numbers = std::make_shared<const std::vector<std::uint8_t>>(std::move(dios));
    return STATUS_SUCCESS;
}

CDigitalIo* CDigitalIoManager::FindOutput(std::uint32_t number) const
{
    for (const auto& output : m_outputs) {
        if (output->GetNumber() == number) {
            return output.get();
        }
    }
    return nullptr;
}

CDigitalIo* CDigitalIoManager::FindDio(std::uint32_t number) const
{
    for (const auto& dio : m_dios) {
        if (dio->GetNumber() == number) {
            return dio.get();
        }
    }
    return nullptr;
}

void CDigitalIoManager::AssignConnectorToDios(std::uint8_t connector)
{
    for (const auto& dio : m_dios) {
        if (dio->GetConnectorId() == 0) {
            dio->SetConnectorId(connector);
        }
    }
}

std::uint8_t CDigitalIoManager::GetDefaultOutputSource(const CDigitalIo& output) const
{
    const std::uint8_t fault_output =
        m_default_fault_output == 0 ? FAULT_OUTPUT_WHEN_UNSET : m_default_fault_output;
    return output.GetNumber() == fault_output ? std::uint8_t{C::SOURCE_ACTION} : output.GetDefaultOutputSource();
}

bool CDigitalIoManager::IsSpecialRoleActive() const
{
    return m_command_list != nullptr && IsRoleLoggedIn(*m_command_list);
}

std::vector<std::uint8_t> CDigitalIoManager::AllowedSources(const CDigitalIo& channel) const
{
    return IsSpecialRoleActive() ? channel.GetSourcesWithDirect() : channel.GetSources();
}

EStatus CDigitalIoManager::SetFieldbusStates(std::uint32_t value)
{
    for (const auto& output : m_outputs) {
        const std::uint32_t n = output->GetNumber();
        const std::uint32_t bit = std::uint32_t{1} << (n - 1);
        const bool state = (value & bit) != 0;
        m_words.fieldbus_states = state ? (m_words.fieldbus_states | bit) : (m_words.fieldbus_states & ~bit);
        if (output->GetSource() == C::SOURCE_FIELDBUS) {
            output->SetDrivenState(state);
        }
    }
    return STATUS_SUCCESS;
}

std::uint32_t CDigitalIoManager::GetFieldbusStates() const
{
    std::uint32_t value = 0;
    for (const auto& output : m_outputs) {
        value |= m_words.fieldbus_states & (std::uint32_t{1} << (output->GetNumber() - 1));
    }
    return value;
}

namespace {
// The filter code that the description's Cfg word gives. An edited
// description may give 5 to 7, and its termination select may name a
// termination that HwTypes does not offer: such a default is not checked
// against the limits (a reset to defaults then reports it), so that start-up
// does not stop on it.
std::uint8_t FilterDefault(const CDigitalIo& channel)
{
    return static_cast<std::uint8_t>(channel.GetCfg() & 0x7u);
}

bool IsTerminationAllowed(const CDigitalIo& dio, std::uint8_t termination)
{
    const auto& allowed = dio.GetAllowedTerminations();
    return std::find(allowed.begin(), allowed.end(), termination) != allowed.end();
}
}  // namespace

void CDigitalIoManager::RegisterInputCommands(CCommandList& list, CDigitalIo& input)
{
    C* c = &input;
    const std::uint16_t n = Instance(input);
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        205, "DIN#.FILTER", n, FilterDefault(input), DIGITAL_IO_MANAGER_NV_G, 0, FieldbusDataType::Integer, FilterDefault(input) <= DIGITAL_IO_MANAGER_FILTER_MAXIMUM,
        Getter<std::uint8_t>(c, [](C* d) { return d->GetFilter(); }),
        Setter<std::uint8_t>(c, [](C* d, std::uint8_t v) { return d->SetFilter(v); }),
        Limits<std::uint8_t>(0, DIGITAL_IO_MANAGER_FILTER_MAXIMUM)));
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        206, "DIN#.INV", n, 0, DIGITAL_IO_MANAGER_NV_G, 0, FieldbusDataType::Integer, true, Getter<std::uint8_t>(c, [](C* d) { return d->GetInversion(); }),
        Setter<std::uint8_t>(c, [](C* d, std::uint8_t v) { return d->SetInversion(v); }),
        Limits<std::uint8_t>(0, 1)));
    list.RegisterCommand(
        new CReadOnlyCommand<bool>(204, "DIN#.STATE", n, 0, ATT_GROUPED | ATT_RECORDABLE, 0, FieldbusDataType::Integer, StateGetter(c)));
}

void CDigitalIoManager::RegisterOutputCommands(CCommandList& list, CDigitalIo& output)
{
    C* c = &output;
    const std::uint16_t n = Instance(output);
    auto* user_state = new CReadWriteCommand<bool>(240, "DOUT#.STATEU", n, false, ATT_GROUPED, 0, FieldbusDataType::Integer,
                                                   true, Getter<bool>(c, [](C* d) { return d->GetUserState(); }),
                                                   UserStateSetter(c), Limits<bool>(false, true));
    user_state->SetInUseCallback([c] { return c->UserStateInUse(); });
    list.RegisterCommand(user_state);
    list.RegisterCommand(
        new CReadOnlyCommand<bool>(241, "DOUT#.STATE", n, 0, ATT_GROUPED | ATT_RECORDABLE, 0, FieldbusDataType::Integer, StateGetter(c)));
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        242, "DOUT#.SOURCE", n, GetDefaultOutputSource(output), DIGITAL_IO_MANAGER_NV_G, 0, FieldbusDataType::Integer, true,
        Getter<std::uint8_t>(c, [](C* d) { return d->GetSource(); }),
        Setter<std::uint8_t>(c, [](C* d, std::uint8_t v) { return d->SetOutputSource(v); }),
        std::make_shared<CCommandLimitsRangeStdFunc<std::uint8_t>>([this, c] { return AllowedSources(*c); })));
    auto* source_id = new CReadWriteCommand<std::uint8_t>(
        243, "DOUT#.SOURCEID", n, 0, DIGITAL_IO_MANAGER_NV_G, 0, FieldbusDataType::Integer, true, Getter<std::uint8_t>(c, [](C* d) { return d->GetSourceId(); }),
        Setter<std::uint8_t>(c, [](C* d, std::uint8_t v) { return d->SetSourceId(v); }),
        Limits<std::uint8_t>(0, 255));
    source_id->SetInUseCallback([c] { return c->SourceIdInUse(); });
    list.RegisterCommand(source_id);
    list.RegisterCommand(new CReadWriteCommand<bool>(
        1239, "", n, false, ATT_HIDDEN, 0, FieldbusDataType::Integer, true, StateGetter(c),
        Setter<bool>(c, [](C* d, bool v) { return d->SetActionState(v); }), Limits<bool>(false, true)));
}

void CDigitalIoManager::RegisterDioCommands(CCommandList& list, CDigitalIo& dio)
{
    C* c = &dio;
    const std::uint16_t n = Instance(dio);
    auto in_use = [](CCommand* command, std::function<bool()> predicate) {
        command->SetInUseCallback(std::move(predicate));
        return command;
    };
    list.RegisterCommand(in_use(
        new CReadWriteCommand<std::uint8_t>(
            247, "DIO#.DIR", n, static_cast<std::uint8_t>((dio.GetCfg() >> 7) & 1u), DIGITAL_IO_MANAGER_NV_G, 0, FieldbusDataType::Integer, true,
            Getter<std::uint8_t>(c, [](C* d) { return d->GetDirection(); }),
            Setter<std::uint8_t>(c, [](C* d, std::uint8_t v) { return d->SetDirection(v); }),
            Limits<std::uint8_t>(0, 1)),
        [c] { return c->OwnsWholeRegister(); }));
    list.RegisterCommand(in_use(
        new CReadWriteCommand<std::uint8_t>(
            249, "DIO#.FILTER", n, FilterDefault(dio), DIGITAL_IO_MANAGER_NV_G, 0, FieldbusDataType::Integer, FilterDefault(dio) <= DIGITAL_IO_MANAGER_FILTER_MAXIMUM,
            Getter<std::uint8_t>(c, [](C* d) { return d->GetFilter(); }),
            Setter<std::uint8_t>(c, [](C* d, std::uint8_t v) { return d->SetFilter(v); }),
            Limits<std::uint8_t>(0, DIGITAL_IO_MANAGER_FILTER_MAXIMUM)),
        [c] { return c->InputSettingsInUse(); }));
    list.RegisterCommand(in_use(
        new CReadWriteCommand<std::uint8_t>(
            248, "DIO#.INV", n, 0, DIGITAL_IO_MANAGER_NV_G, 0, FieldbusDataType::Integer, true, Getter<std::uint8_t>(c, [](C* d) { return d->GetInversion(); }),
            Setter<std::uint8_t>(c, [](C* d, std::uint8_t v) { return d->SetInversion(v); }),
            Limits<std::uint8_t>(0, 1)),
        [c] { return c->InputSettingsInUse(); }));
    list.RegisterCommand(in_use(
        new CReadOnlyCommand<bool>(250, "DIO#.STATE", n, 0, ATT_GROUPED | ATT_RECORDABLE, 0, FieldbusDataType::Integer, StateGetter(c)),
        [c] { return c->OwnsWholeRegister(); }));
    list.RegisterCommand(in_use(new CReadWriteCommand<bool>(251, "DIO#.STATEU", n, false, ATT_GROUPED, 0, FieldbusDataType::Integer,
                                                            true, Getter<bool>(c, [](C* d) { return d->GetUserState(); }),
                                                            UserStateSetter(c), Limits<bool>(false, true)),
                                [c] { return c->UserStateInUse(); }));
    list.RegisterCommand(in_use(
        new CReadWriteCommand<std::uint8_t>(
            252, "DIO#.SOURCE", n, dio.GetDefaultOutputSource(), DIGITAL_IO_MANAGER_NV_G, 0, FieldbusDataType::Integer, true,
            Getter<std::uint8_t>(c, [](C* d) { return d->GetSource(); }),
            Setter<std::uint8_t>(c, [](C* d, std::uint8_t v) { return d->SetOutputSource(v); }),
            std::make_shared<CCommandLimitsRangeStdFunc<std::uint8_t>>([this, c] { return AllowedSources(*c); })),
        [c] { return c->OutputSettingsInUse(); }));
    list.RegisterCommand(in_use(
        new CReadWriteCommand<std::uint8_t>(
            253, "DIO#.SOURCEID", n, 0, DIGITAL_IO_MANAGER_NV_G, 0, FieldbusDataType::Integer, true, Getter<std::uint8_t>(c, [](C* d) { return d->GetSourceId(); }),
            Setter<std::uint8_t>(c, [](C* d, std::uint8_t v) { return d->SetSourceId(v); }),
            Limits<std::uint8_t>(0, 255)),
        [c] { return c->SourceIdInUse(); }));
    list.RegisterCommand(in_use(
        new CReadWriteCommand<std::uint8_t>(
            254, "DIO#.TERM", n, dio.GetTermination(), DIGITAL_IO_MANAGER_NV_G, 0, FieldbusDataType::Integer,
            IsTerminationAllowed(dio, dio.GetTermination()),
            Getter<std::uint8_t>(c, [](C* d) { return d->GetTermination(); }),
            Setter<std::uint8_t>(c, [](C* d, std::uint8_t v) { return d->SetTermination(v); }),
            std::make_shared<CCommandLimitsRange<std::uint8_t>>(dio.GetAllowedTerminations())),
        [c] { return c->TerminationInUse(); }));
    list.RegisterCommand(new CReadWriteCommand<bool>(
        1240, "", n, false, ATT_HIDDEN, 0, FieldbusDataType::Integer, true, StateGetter(c),
        Setter<bool>(c, [](C* d, bool v) { return d->SetActionState(v); }), Limits<bool>(false, true)));
}

void CDigitalIoManager::RegisterCommands(CCommandList& list)
{
    m_command_list = &list;
    if (!m_inputs.empty()) {
        list.RegisterCommand(CReadOnlyCommand<std::uint32_t>::MakeSingleInstance(
            239, "DIN.STATES", ATT_RECORDABLE, 0, FieldbusDataType::Integer,
            std::make_shared<CGetCmdDataDirect<std::uint32_t>>(m_rearrangers->inputs.GetWordAddress())));
    }
    for (const auto& input : m_inputs) {
        RegisterInputCommands(list, *input);
    }
    if (!m_outputs.empty()) {
        list.RegisterCommand(CReadOnlyCommand<std::uint32_t>::MakeSingleInstance(
            244, "DOUT.STATES", ATT_RECORDABLE, 0, FieldbusDataType::Integer,
            std::make_shared<CGetCmdDataDirect<std::uint32_t>>(m_rearrangers->outputs.GetWordAddress())));
    }
    std::uint32_t highest = 1;
    for (const auto& output : m_outputs) {
        RegisterOutputCommands(list, *output);
        highest = std::max(highest, output->GetNumber());
    }
    const std::uint32_t maximum = highest >= 32 ? 0xFFFFFFFFu : ((std::uint32_t{1} << highest) - 1u);
    list.RegisterCommand(MakeSingleInstanceCommand<CReadWriteCommand<unsigned int>>(
        245, "FBUS.DOUT.STATES", 0u, 0, 0, FieldbusDataType::Integer,
        std::make_shared<CGetCmdDataReturnType<CDigitalIoManager, unsigned int>>(this, [](CDigitalIoManager* m) { return m->GetFieldbusStates(); }),
        std::make_shared<CSetCmdDataReturnEStatus<CDigitalIoManager, unsigned int>>(
            this, [](CDigitalIoManager* m, unsigned int v) { return m->SetFieldbusStates(v); }),
        Limits<unsigned int>(0u, maximum)));
    if (!m_dios.empty()) {
        list.RegisterCommand(CReadOnlyCommand<std::uint32_t>::MakeSingleInstance(
            246, "DIO.STATES", ATT_GROUPED | ATT_RECORDABLE, 0, FieldbusDataType::Integer,
            std::make_shared<CGetCmdDataDirect<std::uint32_t>>(m_rearrangers->dios.GetWordAddress())));
    }
    for (const auto& dio : m_dios) {
        RegisterDioCommands(list, *dio);
    }
}
