#include "CIoConnection.h"

#include <memory>
#include <string>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CDigitalIo.h"
#include "CDigitalIoManager.h"
#include "CGetCommandData.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "IAxisManager.h"

namespace {
constexpr std::uint8_t DIO_SOURCE_RANGE = 50;
constexpr std::uint16_t REASON_NOT_INPUT = 3;
constexpr std::uint16_t REASON_NOT_GPIO = 4;

using S = CIoConnection::SourceSelection;

CDigitalIo* FindChannel(const CDigitalIoManager::ChannelList& list, std::uint32_t number)
{
    for (const auto& channel : list) {
        if (channel->GetNumber() == number) {
            return channel.get();
        }
    }
    return nullptr;
}
}  // namespace

void CIoConnection::Attach(CDigitalIoManager& digital_io, IAxisManager& axes)
{
    m_digital_io = &digital_io;
    m_axes = &axes;
    m_power_stage_ready.manager = &digital_io;
    const std::uint8_t count = axes.GetAxisCount();
    for (std::uint16_t id = 1; id <= count && id <= AXES; ++id) {
        const std::size_t i = CId(id).Get() - 1u;
        for (auto* selections : {&m_hardware_enable, &m_home_switch, &m_positive_limit, &m_negative_limit}) {
            (*selections)[i].manager = &digital_io;
        }
        const auto enable = static_cast<std::uint8_t>(id + 2);
        m_hardware_enable[i].source = enable;
        m_hardware_enable[i].default_source = enable;
    }
}

EStatus CIoConnection::SetSource(SourceSelection& selection, std::uint8_t value)
{
    if (value == 0) {
        selection.channel = nullptr;
        selection.source = 0;
        return STATUS_SUCCESS;
    }
    if (selection.manager == nullptr) {
        return CmdStatus::InvalidData;
    }
    const auto dio = static_cast<std::uint8_t>(value - CDigitalIoManager::DIO_SOURCE_OFFSET);
    CDigitalIo* channel = dio <= DIO_SOURCE_RANGE ? FindChannel(selection.manager->GetDios(), dio)
                                                  : FindChannel(selection.manager->GetInputs(), value);
    if (channel == nullptr) {
        return CmdStatus::InvalidData;
    }
    selection.channel = channel;
    selection.source = value;
    return STATUS_SUCCESS;
}

bool CIoConnection::IsPowerStageReadyInputLow() const
{
    return m_power_stage_ready.source != 0 && m_power_stage_ready.channel != nullptr &&
           !m_power_stage_ready.channel->GetState();
}

bool CIoConnection::HasConfigConflict(const SourceSelection& selection)
{
    if (selection.source == 0) {
        return false;
    }
    return selection.channel == nullptr || !selection.channel->OwnsWholeRegister() ||
           selection.channel->GetDirection() == 1;
}

CConfigConflictReasons CIoConnection::GetConfigConflictReasons(const SourceSelection& selection)
{
    CConfigConflictReasons reasons;
    // A default never written has no channel yet: nothing to name.
    if (selection.source == 0 || selection.channel == nullptr) {
        return reasons;
    }
    if (selection.channel->GetDirection() == 1) {
        reasons.push_back({CCommand::ExpandName("DIO#.DIR", static_cast<std::uint16_t>(selection.source - 100)),
                           REASON_NOT_INPUT, -1});
    }
    if (!selection.channel->OwnsWholeRegister()) {
        reasons.push_back(
            {std::string("X").append(std::to_string(selection.channel->GetConnectorId())).append(".MODE"),
             REASON_NOT_GPIO, -1});
    }
    return reasons;
}

void CIoConnection::RegisterCommands(CCommandList& list)
{
    if (m_digital_io == nullptr || m_axes == nullptr || !m_digital_io->GetInputSources()) {
        return;
    }
    const CDigitalIoManager::NumberList sources = m_digital_io->GetInputSources();
    const auto limits = std::make_shared<CCommandLimitsRange<std::uint8_t>>(*sources);
    const EnumDescription* texts = &m_digital_io->GetInputSourceDescription();
    struct Kind
    {
        std::uint16_t id;
        const char* name;
        std::array<SourceSelection, AXES>* selections;
    };
    const Kind kinds[] = {{828, "AXIS#.HWEN.SOURCE", &m_hardware_enable},
                          {547, "AXIS#.HOME.SWITCHSOURCE", &m_home_switch},
                          {826, "AXIS#.HWLS.POSSOURCE", &m_positive_limit},
                          {827, "AXIS#.HWLS.NEGSOURCE", &m_negative_limit}};
    const std::uint8_t count = m_axes->GetAxisCount();
    for (std::uint16_t id = 1; id <= count && id <= AXES; ++id) {
        for (const Kind& kind : kinds) {
            S* selection = &(*kind.selections)[id - 1u];
            // The defaults 3 and 4 need not be inputs of this board: they are
            // not checked against the list.
            auto* command = new CReadWriteCommand<std::uint8_t>(
                kind.id, kind.name, id, selection->default_source, ATT_NV, 0, FieldbusDataType::Integer, false,
                std::make_shared<CGetCmdDataReturnType<S, std::uint8_t>>(selection, [](S* s) { return s->source; }),
                std::make_shared<CSetCmdDataReturnEStatus<S, std::uint8_t>>(
                    selection, [](S* s, std::uint8_t v) { return SetSource(*s, v); }),
                limits);
            command->SetEnumDescriptions(texts);
            command->SetConfigConflictFunction([selection] { return HasConfigConflict(*selection); });
            command->SetConfigConflictCallback([selection] { return GetConfigConflictReasons(*selection); });
            list.RegisterCommand(command);
        }
    }
}
