#include "CCaptureChannel.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "AssertException.h"
#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CCommandRequest.h"
#include "CControlFactoryParams.h"
#include "CConvertPosition.h"
#include "CDigitalIoCfgGroup.h"
#include "CFpgaControlModule.h"
#include "CGetCommandData.h"
#include "CReadOnlyCommand.h"
#include "CReadOnlyScaledCommand.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CUnits.h"
#include "CmdHndlDataTypes.h"
#include "CmdStatus.h"
#include "IAxis.h"
#include "IAxisManager.h"
#include "IFeedbackChannel.h"
#include "IFeedbackManager.h"
#include "Log.h"
#include "NvParameterActivity.h"

std::map<std::uint8_t, std::uint8_t> CCaptureChannel::s_trigger_codes;
std::vector<std::uint8_t> CCaptureChannel::s_position_sources;

namespace {
constexpr std::uint32_t FIELD_MASK_2 = 0x3;
constexpr std::uint32_t FIELD_MASK_6 = 0x3F;
constexpr std::uint16_t REASON_SINGLE_SHOT = 17;
constexpr std::uint16_t REASON_ZPULSE = 19;
constexpr std::uint8_t LEGACY_CONNECTOR = 23;
constexpr std::uint8_t DIO_TRIGGER_BASE = 20;
constexpr std::uint64_t CAP_FLAGS = ATT_GROUPED;

const EnumDescription TRIGGER_TEXTS{"Capture Trigger Description",
                                    {{1, "DIN1"},   {2, "DIN2"},   {3, "DIN3"},
                                     {4, "DIN4"},   {5, "DIN5"},   {6, "DIN6"},
                                     {7, "DIN7"},   {8, "DIN8"},   {9, "DIN9"},
                                     {10, "DIN10"}, {11, "DIN11"}, {12, "DIN12"},
                                     {21, "DIO1"},  {22, "DIO2"},  {23, "DIO3"},
                                     {24, "DIO4"},  {25, "DIO5"},  {26, "DIO6"},
                                     {31, "SFA on X1"}, {32, "SFA on X2"}, {33, "X23"},
                                     {34, "Feedback4"}, {35, "Feedback5"}, {41, "Axis 1 Z-pulse"},
                                     {42, "Axis 2 Z-pulse"}, {51, "Compare 1"}, {52, "Compare 2"}}};
const EnumDescription CAPTURE_CHANNEL_REARM_TEXTS{"Capture Rearm Description",
                                  {{0, "Single Shot"}, {1, "Continuous"}, {2, "Continuous Auto-Arm"}}};

// CAP#.P's conversion: with the units of the channel's source; 3 while the
// channel has none.
class CCaptureUnitsConverter : public CConvertCommandDataT<std::int64_t, std::int64_t>
{
public:
    explicit CCaptureUnitsConverter(std::function<const CUnits*()> units) : m_units(std::move(units)) {}
    EStatus ToInternal(std::int64_t user, std::int64_t* internal) override
    {
        const CUnits* units = m_units();
        return units == nullptr ? CmdStatus::InvalidData : PositionToInternalUnits(user, internal, *units);
    }
    EStatus ToUser(std::int64_t internal, std::int64_t* user) override
    {
        const CUnits* units = m_units();
        return units == nullptr ? CmdStatus::InvalidData : PositionToUserUnits(internal, user, *units);
    }
    EStatus GetScaleFactor(double* factor) override
    {
        const CUnits* units = m_units();
        return units == nullptr ? CmdStatus::InvalidData : PositionUserUnitScale(factor, *units);
    }

private:
    std::function<const CUnits*()> m_units;
};

// CAP#.REARM and CAP#.SOURCE: a read answers what the channel runs with,
// a claim's values included; the saves (the internal read) and the parameter
// listings take the channel's own setting, the one a release gives back.
class CCaptureSettingCommand : public CReadWriteCommand<std::uint8_t>
{
public:
    template <typename... Args>
    CCaptureSettingCommand(std::function<std::uint8_t()> own, Args&&... args)
        : CReadWriteCommand<std::uint8_t>(std::forward<Args>(args)...), m_own(std::move(own))
    {
    }
    EStatus Execute(CCommandRequest& request) override
    {
        if (request.operation == CmdOperation::ReadInternal) {
            request.value = CCommandValue::From<std::uint8_t>(m_own());
            return STATUS_SUCCESS;
        }
        return CReadWriteCommand<std::uint8_t>::Execute(request);
    }
    EStatus GetListedValue(std::uint64_t& result) override
    {
        result = CCommandValue::From<std::uint8_t>(m_own());
        return STATUS_SUCCESS;
    }

private:
    std::function<std::uint8_t()> m_own;
};

std::vector<std::uint8_t> Keys(const std::map<std::uint8_t, std::uint8_t>& table)
{
    std::vector<std::uint8_t> keys;
    keys.reserve(table.size());
    for (const auto& [key, code] : table) {
        keys.push_back(key);
    }
    return keys;
}
}  // namespace

// CAP#.P: the channel's captured position. A read in user units converts it
// with the units of the channel's source (3 while there are none), a raw or
// direct read answers it in counts; writes answer 7, every other request 3.
class CCaptureChannel::CapxPCommand : public CReadOnlyScaledCommand<std::int64_t, std::int64_t>
{
public:
    CapxPCommand(CCaptureChannel& channel, std::uint16_t instance, const CUnits* const& units)
        : CReadOnlyScaledCommand(
              40, "CAP#.P", instance, CAP_FLAGS | ATT_RECORDABLE | ATT_FLOAT, 0,
              FieldbusDataType::FeedbackPosition,
              std::make_shared<CGetCmdDataReturnType<CCaptureChannel, std::int64_t>>(
                  &channel, [](CCaptureChannel* c) { return c->GetPosition(); }),
              std::make_shared<CCaptureUnitsConverter>([&units] { return units; })),
          m_channel(channel),
          m_own_converter(std::make_shared<CCaptureUnitsConverter>(
              [&channel] { return channel.UnitsOfSource(channel.GetOwnSource()); }))
    {
    }

    // Under a claim, the units of the channel's own source.
    std::shared_ptr<CConvertCommandData> GetOwnConverter() const override { return m_own_converter; }
    const char* GetOwnUnits() const override
    {
        const CUnits* units = m_channel.UnitsOfSource(m_channel.GetOwnSource());
        return units != nullptr ? units->GetLabel(CUnits::LABEL_POSITION) : GetUnits();
    }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read: return InUserUnits(ReadDirect(request.value), request.value);
        case CmdOperation::ReadInternal: return ReadDirect(request.value);
        case CmdOperation::Write:
        case CmdOperation::WriteInternal: return CmdStatus::ReadOnly;
        default: return CmdStatus::InvalidData;
        }
    }
    EStatus ReadDirect(std::uint64_t& result) override
    {
        result = CCommandValue::From<std::int64_t>(m_channel.GetPosition());
        return STATUS_SUCCESS;
    }

private:
    CCaptureChannel& m_channel;
    std::shared_ptr<CConvertCommandData> m_own_converter;
};

CCaptureChannel::CCaptureChannel(std::uint16_t number, CFpgaControlModule* module, IAxisManager* axes,
                                 IFeedbackManager* feedbacks)
    : m_data(std::make_unique<CCaptureChannelData>()), m_axes(axes), m_feedbacks(feedbacks), m_number(number)
{
    m_data->module = module;
    m_data->channel = number;
    if (module != nullptr) {
        std::uint32_t control = 0;
        (void)module->Read32(4U * (number - 1U), control);
        m_data->control = control;
    }
}

CCaptureChannel::~CCaptureChannel()
{
    s_trigger_codes.clear();
    s_position_sources.clear();
}

EStatus CCaptureChannel::WriteControl()
{
    if (m_data->module == nullptr) {
        return STATUS_SUCCESS;
    }
    return m_data->module->Write32(4U * (m_number - 1U), m_data->control);
}

EStatus CCaptureChannel::WriteField(std::uint32_t shift, std::uint32_t mask, std::uint32_t value)
{
    m_data->control = (m_data->control & ~(mask << shift)) | ((value & mask) << shift);
    return WriteControl();
}

EStatus CCaptureChannel::SetPreMode(std::uint8_t value) { return WriteField(PRE_MODE_SHIFT, FIELD_MASK_2, value); }
EStatus CCaptureChannel::SetEdge(std::uint8_t value) { return WriteField(EDGE_SHIFT, FIELD_MASK_2, value); }
EStatus CCaptureChannel::SetPreEdge(std::uint8_t value) { return WriteField(PRE_EDGE_SHIFT, FIELD_MASK_2, value); }

EStatus CCaptureChannel::SetTrigger(std::uint8_t trigger)
{
    const auto it = s_trigger_codes.find(trigger);
    if (it == s_trigger_codes.end()) {
        return CmdStatus::InvalidData;
    }
    const EStatus status = WriteField(TRIGGER_SHIFT, FIELD_MASK_6, it->second);
    if (status == STATUS_SUCCESS) {
        m_trigger = trigger;
    }
    return status;
}

EStatus CCaptureChannel::SetPreselect(std::uint8_t trigger)
{
    const auto it = s_trigger_codes.find(trigger);
    if (it == s_trigger_codes.end()) {
        return CmdStatus::InvalidData;
    }
    const EStatus status = WriteField(PRESELECT_SHIFT, FIELD_MASK_6, it->second);
    if (status == STATUS_SUCCESS) {
        m_preselect = trigger;
    }
    return status;
}

EStatus CCaptureChannel::RefreshTriggerCodes()
{
    m_data->control = (m_data->control & ~((FIELD_MASK_6 << TRIGGER_SHIFT) | (FIELD_MASK_6 << PRESELECT_SHIFT))) |
                      (std::uint32_t{TriggerCode(m_trigger)} << TRIGGER_SHIFT) |
                      (std::uint32_t{TriggerCode(m_preselect)} << PRESELECT_SHIFT);
    return WriteControl();
}

bool CCaptureChannel::IsPositionSource(std::uint8_t source)
{
    return std::find(s_position_sources.begin(), s_position_sources.end(), source) != s_position_sources.end();
}

EStatus CCaptureChannel::SetSource(std::uint8_t source)
{
    if (source == m_source) {
        return STATUS_SUCCESS;
    }
    if (!IsPositionSource(source)) {
        return CmdStatus::InvalidData;
    }
    const EStatus status = SetPositionSource(source);
    if (status == STATUS_SUCCESS) {
        m_source = source;
    }
    return status;
}

EStatus CCaptureChannel::SetPositionSource(std::uint8_t source)
{
    const bool feedback = source >= 1 && source <= 5;
    const bool axis = source == SOURCE_AXIS_BASE + 1 || source == SOURCE_AXIS_BASE + 2;
    if (!feedback && !axis) {
        return CmdStatus::InvalidData;
    }
    if (m_axes == nullptr || m_feedbacks == nullptr) {
        return STATUS_SUCCESS;
    }
    const std::int64_t* position = nullptr;
    bool sfa = false;
    const CUnits* units = nullptr;
    std::uint16_t instance = source;
    if (feedback) {
        IPositionFeedback* channel = m_feedbacks->FindFeedback(source);
        if (channel == nullptr) {
            return CmdStatus::InvalidData;
        }
        position = channel->GetPositionAddress();
        sfa = channel->GetType() >= 100;
        units = channel->GetUnits();
    } else {
        instance = static_cast<std::uint16_t>(source - SOURCE_AXIS_BASE);
        IAxis* owner = m_axes->Axis(CId(instance));
        if (owner == nullptr) {
            return CmdStatus::InvalidData;
        }
        position = owner->GetAxisPositionAddress();
        const IPositionFeedback* loop = owner->GetPlFeedback();
        sfa = loop != nullptr && loop->GetType() >= 100;
        units = owner->GetUnits();
    }
    m_data->SetSource(position, sfa);
    if (m_position_command != nullptr) {
        m_units = units;
        m_position_command->SetUnits(units->GetLabel(CUnits::LABEL_POSITION));
        m_position_command->SetFieldbusType(feedback ? FieldbusDataType::FeedbackPosition : FieldbusDataType::AxisPosition);
        m_position_command->SetScaledInstance(instance);
    }
    return STATUS_SUCCESS;
}

EStatus CCaptureChannel::SetArm(bool arm)
{
    if (arm && m_data->armed == 0) {
        m_data->captured = 0;
    }
    m_data->armed = arm ? 1 : 0;
    return WriteField(0, CONTROL_ARM, arm ? 1 : 0);
}

void CCaptureChannel::SetRearmMode(std::uint8_t mode)
{
    m_rearm_by_reservation = false;
    m_data->rearm_mode = mode;
    if (mode == 2) {
        (void)SetArm(true);
    }
}

std::int64_t CCaptureChannel::GetPosition() const
{
    const auto ta = static_cast<std::uint16_t>(m_data->latest_time);
    const auto tb = static_cast<std::uint16_t>(m_data->previous_time);
    const std::uint16_t tc = m_data->capture_time;
    if (ta == tb) {
        return 0;
    }
    const std::int64_t dt = static_cast<std::uint16_t>(ta - tb);
    // Wrapping arithmetic: the samples are raw counts of the source.
    const auto dp = static_cast<std::int64_t>(static_cast<std::uint64_t>(m_data->latest_position) -
                                              static_cast<std::uint64_t>(m_data->previous_position));
    if (m_data->sfa_source != 0) {
        const std::int64_t since = static_cast<std::uint16_t>(tc - tb);
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(m_data->latest_position) +
                                         static_cast<std::uint64_t>(since * dp / dt));
    }
    const std::int64_t before = static_cast<std::uint16_t>(ta - tc);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(m_data->latest_position) -
                                     static_cast<std::uint64_t>(before * dp / dt));
}

std::uint64_t CCaptureChannel::GetCaptureTime() const
{
    const auto ta = static_cast<std::uint16_t>(m_data->latest_time);
    const auto before = static_cast<std::uint16_t>(ta - m_data->capture_time);
    const std::uint32_t event = m_data->latest_time - before;
    return 40ULL * event;
}

std::uint64_t CCaptureChannel::InterpolateCaptureFieldbusTime() const
{
    const auto ta = static_cast<std::uint16_t>(m_data->latest_time);
    const auto tb = static_cast<std::uint16_t>(m_data->previous_time);
    if (ta == tb) {
        return 0;
    }
    const std::uint64_t dt = static_cast<std::uint16_t>(ta - tb);
    const std::uint64_t before = static_cast<std::uint16_t>(ta - m_data->capture_time);
    const std::uint64_t df = m_data->latest_fieldbus_time - m_data->previous_fieldbus_time;
    return m_data->latest_fieldbus_time - before * df / dt;
}

EStatus CCaptureChannel::Reserve(std::uint16_t axis)
{
    // A channel of the drive has its keywords before anything reserves it.
    const bool bound = m_axes != nullptr;
    VRX_ASSERT_AT(!bound || m_rearm_command != nullptr, ASSERT_PATH, 656);
    VRX_ASSERT_AT(!bound || m_source_command != nullptr, ASSERT_PATH, 657);
    if (m_reserved) {
        return CmdStatus::CaptureReserved;
    }
    m_reserved = true;
    m_enabled = true;
    if (m_data->rearm_mode == 0) {
        SetRearmMode(1);
        m_rearm_by_reservation = true;
    }
    m_unreserved_source = m_source;
    const auto source = static_cast<std::uint8_t>(SOURCE_AXIS_BASE + axis);
    if (bound) {
        (void)SetSource(source);
    } else {
        m_source = source;
    }
    return STATUS_SUCCESS;
}

void CCaptureChannel::Release()
{
    VRX_ASSERT_AT(m_axes == nullptr || m_source_command != nullptr, ASSERT_PATH, 681);
    if (!m_reserved) {
        return;
    }
    m_reserved = false;
    if (m_rearm_by_reservation) {
        SetRearmMode(0);
    }
    if (m_axes != nullptr) {
        (void)SetSource(m_unreserved_source);
    } else {
        m_source = m_unreserved_source;
    }
}

std::uint8_t CCaptureChannel::GetOwnSource() const { return m_reserved ? m_unreserved_source : m_source; }

const CUnits* CCaptureChannel::UnitsOfSource(std::uint8_t source) const
{
    if (source >= 1 && source <= 5) {
        IPositionFeedback* channel = m_feedbacks != nullptr ? m_feedbacks->FindFeedback(source) : nullptr;
        return channel != nullptr ? channel->GetUnits() : nullptr;
    }
    if (source == SOURCE_AXIS_BASE + 1 || source == SOURCE_AXIS_BASE + 2) {
        IAxis* owner = m_axes != nullptr ? m_axes->Axis(CId(static_cast<std::uint16_t>(source - SOURCE_AXIS_BASE)))
                                         : nullptr;
        return owner != nullptr ? owner->GetUnits() : nullptr;
    }
    return nullptr;
}

std::uint8_t CCaptureChannel::GetOwnRearmMode() const
{
    return m_rearm_by_reservation ? std::uint8_t{0} : m_data->rearm_mode;
}

EStatus CCaptureChannel::WriteSourceSetting(std::uint8_t source)
{
    if (!m_reserved) {
        return SetSource(source);
    }
    // The claim keeps the axis position; a parameter load or reset sets the
    // source the release gives back, a client is refused.
    if (NvParameters::IsNoLoadOrSaveRunning()) {
        return CmdStatus::ReadOnly;
    }
    if (!IsPositionSource(source)) {
        return CmdStatus::InvalidData;
    }
    m_unreserved_source = source;
    return STATUS_SUCCESS;
}

void CCaptureChannel::WriteRearmSetting(std::uint8_t mode)
{
    // Under a claim, a parameter load or reset that gives the channel single
    // shot leaves the claim its continuous re-arm until the release.
    if (m_reserved && mode == 0 && !NvParameters::IsNoLoadOrSaveRunning()) {
        SetRearmMode(1);
        m_rearm_by_reservation = true;
        return;
    }
    SetRearmMode(mode);
}

bool CCaptureChannel::HasZPulseConflict(std::uint8_t trigger) const
{
    if (trigger <= 40 || trigger >= TRIGGER_COMPARE1 || m_axes == nullptr || m_feedbacks == nullptr) {
        return false;
    }
    const auto axis = static_cast<std::uint16_t>(trigger - 40);
    if (axis > m_axes->GetAxisCount()) {
        return false;
    }
    const std::optional<std::uint16_t> loop = m_feedbacks->GetPLSource(axis);
    const auto* feedback =
        loop ? dynamic_cast<const IFeedbackChannel*>(m_feedbacks->FindFeedback(*loop)) : nullptr;
    return feedback == nullptr || feedback->GetConnector() != LEGACY_CONNECTOR;
}

void CCaptureChannel::BuildTriggerCodeTable(const CControlFactoryParams& board, bool x23_present,
                                            std::uint8_t axis_count)
{
    for (const SDigitalIoConfig& item : board.DigitalIo()) {
        if (item.Type != SDigitalIoConfig::TYPE_INPUT && item.Type != SDigitalIoConfig::TYPE_BIDIRECTIONAL) {
            continue;
        }
        (void)CId(item.Id);  // an identifier of 0 is a broken description
        if (item.Type == SDigitalIoConfig::TYPE_INPUT && item.Id <= 12) {
            TriggerCode(item.Id) = item.BitOffset;
        } else if (item.Type == SDigitalIoConfig::TYPE_BIDIRECTIONAL && item.Id <= 6) {
            TriggerCode(static_cast<std::uint8_t>(DIO_TRIGGER_BASE + item.Id)) = item.BitOffset;
        }
    }
    if (x23_present) {
        bool found = false;
        for (const SEeoConfig& entry : board.Eeo()) {
            if (entry.ConnectorId != LEGACY_CONNECTOR || found) {
                continue;
            }
            for (const SDigitalIoConfig& item : board.DigitalIo()) {
                if (!found && item.ConnectorId == LEGACY_CONNECTOR && entry.ZId != 0 && item.Id == entry.ZId) {
                    TriggerCode(TRIGGER_X23) = item.BitOffset;
                    found = true;
                }
            }
        }
        // The description can be edited: a broken pair leaves X23 out.
        if (!found) {
            VRX_LOG("CCaptureChannel", Log::Thread, Log::Error, "X23 capture trigger has no DIO on its connector");
        }
    }
    if (axis_count >= 1) {
        TriggerCode(TRIGGER_AXIS1_ZPULSE) = CODE_ZPULSE;
    }
    if (axis_count >= 2) {
        TriggerCode(TRIGGER_AXIS2_ZPULSE) = CODE_ZPULSE;
    }
    TriggerCode(TRIGGER_COMPARE1) = 32;
    TriggerCode(TRIGGER_COMPARE2) = 33;
}

std::uint8_t& CCaptureChannel::TriggerCode(std::uint8_t trigger) { return s_trigger_codes[trigger]; }

void CCaptureChannel::RegisterCommands(CCommandList& list)
{
    using C = CCaptureChannel;
    const std::uint16_t n = m_number;
    const auto trigger_limits = std::make_shared<CCommandLimitsRange<std::uint8_t>>(Keys(s_trigger_codes));
    const auto edge_limits = std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(1, 3);
    const auto byte_field = [this](std::uint8_t (C::*get)() const) {
        return std::make_shared<CGetCmdDataReturnType<C, std::uint8_t>>(this, [get](C* c) { return (c->*get)(); });
    };
    const auto byte_setter = [this](EStatus (C::*set)(std::uint8_t)) {
        return std::make_shared<CSetCmdDataReturnEStatus<C, std::uint8_t>>(
            this, [set](C* c, std::uint8_t v) { return (c->*set)(v); });
    };
    const auto conflicts = [this](const char* name, std::uint8_t (C::*get)() const) {
        return [this, name, get] {
            CConfigConflictReasons reasons;
            if (HasZPulseConflict((this->*get)())) {
                reasons.push_back({CCommand::ExpandName(name, m_number), REASON_ZPULSE, -1});
            }
            return reasons;
        };
    };

    list.RegisterCommand(new CReadWriteCommand<bool>(
        37, "CAP#.ARM", n, false, CAP_FLAGS | ATT_RECORDABLE, 0, 1, true,
        std::make_shared<CGetCmdDataReturnType<C, bool>>(this, [](C* c) { return c->IsArmed(); }),
        std::make_shared<CSetCmdDataReturnEStatus<C, bool>>(this, [](C* c, bool v) { return c->SetArm(v); }),
        std::make_shared<CCommandLimitsMinMax<bool>>(false, true)));

    auto* rearm = new CCaptureSettingCommand(
        [this] { return GetOwnRearmMode(); }, 44, "CAP#.REARM", n, 0, CAP_FLAGS | ATT_NV, 0, 1, true,
        byte_field(&C::GetRearmMode),
        std::make_shared<CSetCmdDataReturnVoid<C, std::uint8_t>>(this,
                                                                 [](C* c, std::uint8_t v) { c->WriteRearmSetting(v); }),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 2));
    rearm->SetNvOrder(1);
    rearm->SetEnumDescriptions(&CAPTURE_CHANNEL_REARM_TEXTS);
    rearm->SetConfigConflictFunction([this] { return m_reserved && m_data->rearm_mode == 0; });
    rearm->SetConfigConflictCallback([this] {
        CConfigConflictReasons reasons;
        if (m_reserved && m_data->rearm_mode == 0) {
            reasons.push_back({CCommand::ExpandName("CAP#.REARM", m_number), REASON_SINGLE_SHOT, -1});
        }
        return reasons;
    });
    list.RegisterCommand(rearm);
    m_rearm_command = rearm;

    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(39, "CAP#.EDGE", n, 1, CAP_FLAGS | ATT_NV, 0, 1, true,
                                                             byte_field(&C::GetEdge), byte_setter(&C::SetEdge),
                                                             edge_limits));
    auto* pre_edge = new CReadWriteCommand<std::uint8_t>(41, "CAP#.PREEDGE", n, 1, CAP_FLAGS | ATT_NV, 0, 1, true,
                                                         byte_field(&C::GetPreEdge), byte_setter(&C::SetPreEdge),
                                                         edge_limits);
    pre_edge->SetInUseCallback([this] { return GetPreMode() == 1; });
    list.RegisterCommand(pre_edge);
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        42, "CAP#.PREMODE", n, 0, CAP_FLAGS | ATT_NV, 0, 1, true, byte_field(&C::GetPreMode),
        byte_setter(&C::SetPreMode), std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 3)));

    // The preselect's default need not be an input of this board.
    auto* preselect = new CReadWriteCommand<std::uint8_t>(43, "CAP#.PRESELECT", n, 2, CAP_FLAGS | ATT_NV, 0, 1, false,
                                                          byte_field(&C::GetPreselect),
                                                          byte_setter(&C::SetPreselect), trigger_limits);
    preselect->SetEnumDescriptions(&TRIGGER_TEXTS);
    preselect->SetInUseCallback([this] { return GetPreMode() != 0; });
    preselect->SetConfigConflictFunction([this] { return HasZPulseConflict(m_preselect); });
    preselect->SetConfigConflictCallback(conflicts("CAP#.PRESELECT", &C::GetPreselect));
    list.RegisterCommand(preselect);

    list.RegisterCommand(new CReadOnlyCommand<std::uint8_t>(
        46, "CAP#.STATE", n, 0, CAP_FLAGS | ATT_RECORDABLE, 0, 1,
        std::make_shared<CGetCmdDataReturnType<C, std::uint8_t>>(
            this, [](C* c) { return static_cast<std::uint8_t>(c->GetState()); })));
    list.RegisterCommand(new CReadOnlyCommand<std::uint16_t>(
        38, "CAP#.COUNT", n, 0, CAP_FLAGS | ATT_RECORDABLE, 0, 1,
        std::make_shared<CGetCmdDataReturnType<C, std::uint16_t>>(this, [](C* c) { return c->GetCount(); })));

    auto* trigger = new CReadWriteCommand<std::uint8_t>(48, "CAP#.TRIGGER", n, 1, CAP_FLAGS | ATT_NV, 0, 1, false,
                                                        byte_field(&C::GetTrigger), byte_setter(&C::SetTrigger),
                                                        trigger_limits);
    trigger->SetEnumDescriptions(&TRIGGER_TEXTS);
    trigger->SetConfigConflictFunction([this] { return HasZPulseConflict(m_trigger); });
    trigger->SetConfigConflictCallback(conflicts("CAP#.TRIGGER", &C::GetTrigger));
    list.RegisterCommand(trigger);

    auto* position = new CapxPCommand(*this, n, m_units);
    list.RegisterCommand(position);
    m_position_command = position;

    auto* source = new CCaptureSettingCommand(
        [this] { return GetOwnSource(); }, 45, "CAP#.SOURCE", n, 1, CAP_FLAGS | ATT_NV, 0, 1, false,
        byte_field(&C::GetSource), byte_setter(&C::WriteSourceSetting),
        std::make_shared<CCommandLimitsRange<std::uint8_t>>(s_position_sources));
    source->SetNvOrder(1);
    list.RegisterCommand(source);
    m_source_command = source;

    auto* time = new CReadOnlyCommand<std::uint64_t>(
        47, "CAP#.T", n, 0, CAP_FLAGS | ATT_RECORDABLE, 0, 1,
        std::make_shared<CGetCmdDataReturnType<C, std::uint64_t>>(this, [](C* c) { return c->GetCaptureTime(); }));
    time->SetUnits(" [ns]");
    list.RegisterCommand(time);

    (void)SetPositionSource(m_source);
}
