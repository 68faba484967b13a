#include "CCapture.h"

#include "CCharBuf.h"
#include "CFpgaControlModule.h"
#include "CCommandList.h"
#include "CInfoCommand.h"

void CCapture::Initialize(CFpgaControlModule& module, CFpgaCyclicDouble* cyclic, IFeedbackManager& feedbacks,
                          IAxisManager& axes, std::uint8_t count)
{
    count = count < MAX_CHANNELS ? count : MAX_CHANNELS;
    auto table = std::make_unique<CCaptureDataTable>();
    table->cyclic = cyclic;
    table->records.reserve(count);
    m_table = std::move(table);
    m_channels.clear();
    for (std::uint16_t n = 1; n <= count; ++n) {
        auto channel = std::make_unique<CCaptureChannel>(n, &module, &axes, &feedbacks);
        CCaptureChannelData& data = channel->GetData();
        data.control = (data.control & ~(0x3FU << CCaptureChannel::PRESELECT_SHIFT)) |
                       (1U << CCaptureChannel::PRESELECT_SHIFT);
        (void)module.Write32(4U * (n - 1U), data.control);
        m_channels.push_back(std::move(channel));
    }
    for (const auto& channel : m_channels) {
        m_table->records.push_back(&channel->GetData());
    }
}

void CCapture::RegisterCommands(CCommandList& list)
{
    const std::size_t keyword_channels = m_channels.size() < KEYWORD_CHANNELS ? m_channels.size() : KEYWORD_CHANNELS;
    for (std::size_t i = 0; i < keyword_channels; ++i) {
        m_channels[i]->RegisterCommands(list);
    }
    if (keyword_channels != 0) {
        list.RegisterCommand(new CInfoCommand<CCapture>(
            36, "CAP.DIAG", 1, this, [](CCapture* c, CCharBuf& out) { return c->PrintDiagnostics(out); }, 0,
            static_cast<std::uint32_t>(ATT_MAINTAINER >> 32)));
    }
}

void CCapture::OnParametersReset()
{
    const std::size_t keyword_channels = m_channels.size() < KEYWORD_CHANNELS ? m_channels.size() : KEYWORD_CHANNELS;
    for (std::size_t i = 0; i < keyword_channels; ++i) {
        (void)m_channels[i]->SetArm(false);
    }
}

EStatus CCapture::PrintDiagnostics(CCharBuf& output)
{
    output << "#\tarm\trearm\tstate\tsrc\ttrig\tedge\tsfa\tcount\tpos\ttime\tfbus_time\r\n";
    for (const auto& channel : m_channels) {
        output << static_cast<unsigned>(channel->GetNumber()) << "\t" << (channel->IsArmed() ? "1" : "0") << "\t"
               << static_cast<unsigned>(channel->GetRearmMode()) << "\t"
               << static_cast<unsigned>(channel->GetState() & 0xFFU) << "\t"
               << static_cast<unsigned>(channel->GetSource()) << "\t" << static_cast<unsigned>(channel->GetTrigger())
               << "\t" << static_cast<unsigned>(channel->GetEdge()) << "\t"
               << (channel->IsSfaSource() ? "true" : "false") << "\t" << static_cast<unsigned>(channel->GetCount())
               << "\t" << channel->GetPosition() << "\t" << channel->GetCaptureTime() << "\t"
               << channel->InterpolateCaptureFieldbusTime() << "\r\n";
    }
    return STATUS_SUCCESS;
}

void CCapture::OnPositionLoopFeedback(std::uint16_t feedback_id, std::uint16_t axis_id)
{
    const std::uint8_t code =
        feedback_id == 3 ? CCaptureChannel::TriggerCode(CCaptureChannel::TRIGGER_X23) : CCaptureChannel::CODE_ZPULSE;
    CCaptureChannel::TriggerCode(static_cast<std::uint8_t>(40 + axis_id)) = code;
    for (const auto& channel : m_channels) {
        const auto zpulse = [](std::uint8_t trigger) {
            return trigger == CCaptureChannel::TRIGGER_AXIS1_ZPULSE || trigger == CCaptureChannel::TRIGGER_AXIS2_ZPULSE;
        };
        if (zpulse(channel->GetTrigger()) || zpulse(channel->GetPreselect())) {
            (void)channel->RefreshTriggerCodes();
        }
    }
    ReapplySources();
}

void CCapture::ReapplySources()
{
    for (const auto& channel : m_channels) {
        (void)channel->SetPositionSource(channel->GetSource());
    }
}
