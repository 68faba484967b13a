#include "CCompare.h"

#include "AssertException.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "IAxis.h"
#include "IAxisManager.h"
#include "Log.h"
#include "CMotorParameters.h"

namespace {
constexpr const char* COMPARE_LOG_PATH = "CCompare";
constexpr const char* UNKNOWN_SOURCE = "Unknown source selected.";
}  // namespace

void CCompare::Initialize(CFpgaGeneralPurposeDouble& bus, CFpgaCyclicDouble* cyclic, std::uint8_t count,
                          IFeedbackManager& feedbacks)
{
    VRX_ASSERT_AT(m_axes != nullptr, COMPARE_LOG_PATH, 30);
    count = count < MAX_CHANNELS ? count : MAX_CHANNELS;
    auto table = std::make_unique<CCompareDataTable>();
    table->cyclic = cyclic;
    table->feeds.reserve(count);
    m_table = std::move(table);
    m_channels.clear();
    for (std::uint16_t n = 1; n <= count; ++n) {
        m_channels.push_back(std::make_unique<CCompareChannel>(n, bus, cyclic, *m_axes, feedbacks));
    }
    for (const auto& channel : m_channels) {
        m_table->feeds.push_back(&channel->GetSourceFeed());
    }
    m_count = count;
}

void CCompare::RegisterCommands(CCommandList& list)
{
    for (const auto& channel : m_channels) {
        channel->RegisterCommands(list);
    }
}

void CCompare::ReapplySources(std::uint32_t line)
{
    for (const auto& channel : m_channels) {
        if (channel->SetSource(channel->GetSource()) != STATUS_SUCCESS) {
            VRX_LOG_AT(line, COMPARE_LOG_PATH, Log::Thread, Log::Error, "%s", UNKNOWN_SOURCE);
        }
    }
}

void CCompare::OnFeedbackChanged(std::uint64_t mask)
{
    if ((mask & CFeedbackUserParameters::CHANGE_SELECTION) != 0) {
        ReapplySources(62);
    }
}

void CCompare::RefreshSources(std::uint16_t axis_id)
{
    if (m_axes == nullptr) {
        return;
    }
    VRX_ASSERT_AT(axis_id <= m_axes->GetAxisCount(), "CAxisManager", 65);
    IAxis* axis = m_axes->Axis(CId(axis_id));
    if (axis != nullptr && axis->GetMotorTypeCode() != CMotorParameters::MOTOR_TYPE_INDUCTION_OPEN_LOOP &&
        axis->GetMotorTypeCode() != CMotorParameters::MOTOR_TYPE_SENSORLESS) {
        (void)axis->UpdatePositionFeedback();
    }
    ReapplySources(83);
}

void CCompare::OnParametersReset()
{
    for (const auto& channel : m_channels) {
        (void)channel->DisarmSetpoints();
    }
}

void CCompare::OnParameterLoadEnded()
{
    for (const auto& channel : m_channels) {
        (void)channel->SettleLoadedSetpoints();
    }
}
