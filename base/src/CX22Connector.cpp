#include "CX22Connector.h"

#include "CDigitalIo.h"
#include "IFeedbackChannel.h"
#include "Log.h"

namespace {
constexpr const char* X22_CONNECTOR_SOURCE_PATH = "base/src/CX22Connector";
}  // namespace

CX22Connector::CX22Connector(IFeedbackManager& feedbacks, CDigitalIoManager& dios)
    : CConnector(feedbacks, dios, NUMBER, MODE_GPIO)
{
}

EStatus CX22Connector::Initialize()
{
    const EStatus status = CConnector::Initialize();
    if (!m_dios.empty()) {
        const auto first = static_cast<std::uint16_t>(m_dios.front()->GetNumber());
        m_pin_table[first] = CODE_A;
        m_pin_table[static_cast<std::uint16_t>(first + 1)] = CODE_B;
    }
    return status;
}

EStatus CX22Connector::ConfigureDio(CDigitalIo& dio)
{
    dio.WriteRegister(0);
    if (m_mode == MODE_EEO || m_eeo_loopback != 0) {
        ConfigureEeoPin(dio, false);
    } else if (m_mode == MODE_GPIO) {
        dio.SetOwnership(OWN_ALL);
        dio.Reapply();
    } else {
        dio.SetOwnership(OWN_NOTHING);
        dio.SetConfig(dio.GetCfg());
        if (m_feedback == nullptr) {
            VRX_LOG(X22_CONNECTOR_SOURCE_PATH, Log::Thread, Log::Error, "Failed to find FB5");
            return CmdStatus::UnknownFault;
        }
        const std::int16_t type = m_feedback->GetSelectedFeedbackType();
        if (type == 1) {
            // No encoder: the pins stay as they are.
        } else if (type == 10 || type == 11 || type == 13 || type == 14) {
            dio.SetOwnership(OWN_TERMINATION);
            (void)dio.SetTermination(1);
            SetSourceCode(dio, 0);
            SetOutputBit(dio, false);
        } else if (dio.GetNumber() == 1) {
            SetSourceCode(dio, 3);
            SetOutputBit(dio, true);
            SetTerminationBit(dio, dio.GetTermination() == 3);
        } else if (dio.GetNumber() == 2) {
            SetSourceCode(dio, 5);
            SetOutputBit(dio, false);
            SetTerminationBit(dio, dio.GetTermination() != 2);
        } else {
            dio.SetOwnership(OWN_TERMINATION);
            SetSourceCode(dio, 0);
            SetOutputBit(dio, false);
            SetTerminationBit(dio, dio.GetTermination() != 2);
        }
    }
    WriteBits(dio, BIT_LOOPBACK, m_eeo_loopback != 0 ? BIT_LOOPBACK : 0);
    return STATUS_SUCCESS;
}

void CX22Connector::RegisterCommands(CCommandList& list)
{
    RegisterModeCommands(list, "X22.MODE", "X22.EEOLOOPBACK", NUMBER, MODE_GPIO, MODE_GPIO);
}
