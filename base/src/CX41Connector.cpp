#include "CX41Connector.h"

#include <memory>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CDigitalIo.h"
#include "CGetCommandData.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CmdHndlDataTypes.h"
#include "Feedback/FeedbackType.h"
#include "IFeedbackChannel.h"
#include "Log.h"

namespace {
constexpr const char* X41_CONNECTOR_SOURCE_PATH = "base/src/CX41Connector";
constexpr std::uint8_t FEEDBACK_CONNECTOR_WITH_NAMELESS_MODE = 5;
}  // namespace

CX41Connector::CX41Connector(IFeedbackChannel& feedback, IFeedbackManager& feedbacks, CDigitalIoManager& dios,
                             const SEeoConfig& item)
    : CConnector(feedbacks, dios, NUMBER, MODE_FEEDBACK), m_item(item)
{
    m_feedback = &feedback;
    if (item.AId != 0 && item.BId != 0) {
        m_pin_table[item.AId] = CODE_EEO_A;
        m_pin_table[item.BId] = CODE_EEO_B;
        if (item.ZId != 0) {
            m_pin_table[item.ZId] = CODE_EEO_Z;
        }
    }
}

EStatus CX41Connector::Initialize()
{
    // An item without its A and B DIOs leaves the connector out instead of
    // stopping the start.
    if (m_item.AId == 0 || m_item.BId == 0) {
        VRX_LOG(X41_CONNECTOR_SOURCE_PATH, Log::Thread, Log::Error, "Connector %d: encoder output DIOs missing",
                static_cast<int>(m_number));
        return CmdStatus::UnknownFault;
    }
    return CConnector::Initialize();
}

EStatus CX41Connector::ConfigureDio(CDigitalIo& dio)
{
    if (m_mode == MODE_EEO || m_eeo_loopback != 0) {
        ConfigureEeoPin(dio, true);
        return STATUS_SUCCESS;
    }
    if (m_mode != MODE_FEEDBACK) {
        return STATUS_SUCCESS;
    }
    if (m_feedback == nullptr) {
        VRX_LOG(X41_CONNECTOR_SOURCE_PATH, Log::Thread, Log::Error, "Failed to find feedback for connector");
        return CmdStatus::UnknownFault;
    }
    std::int16_t type = m_feedback->GetSelectedFeedbackType();
    if (type == FEEDBACK_AUTO_IDENTIFY) {
        type = m_feedback->GetIdentifiedType();
    }
    if (type < FEEDBACK_SFA_FIRST) {
        return STATUS_SUCCESS;
    }
    dio.WriteInitialConfig();
    dio.SetOwnership(OWN_NOTHING);
    dio.SetConfig(dio.GetCfg());
    const bool first_pair = dio.GetNumber() == 1 || dio.GetNumber() == 2;
    if ((type >= 110 && type <= 112) || type == 120 || type == 121) {
        SetSourceCode(dio, 0);
        SetOutputBit(dio, false);
        if (first_pair) {
            SetTerminationBit(dio, dio.GetTermination() != 2);
        }
    } else if (type == 140) {
        if (first_pair) {
            SetTerminationBit(dio, dio.GetTermination() == 3);
        }
        SetSourceCode(dio, 0);
    } else if (dio.GetNumber() == 3) {
        SetSourceCode(dio, 4);
    } else if (dio.GetNumber() == 4) {
        SetSourceCode(dio, 2);
    } else {
        SetSourceCode(dio, 0);
        SetOutputBit(dio, false);
        SetTerminationBit(dio, dio.GetTermination() != 2);
    }
    return STATUS_SUCCESS;
}

void CX41Connector::RegisterCommands(CCommandList& list)
{
    const std::uint8_t instance = m_feedback != nullptr ? m_feedback->GetConnector() : m_number;
    RegisterModeCommands(list, "X#.MODE", "X#.EEOLOOPBACK", instance, MODE_EEO, MODE_FEEDBACK);
    if (instance == FEEDBACK_CONNECTOR_WITH_NAMELESS_MODE) {
        using C = CConnector;
        list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
            ID_MODE, "", NAMELESS_MODE_INSTANCE, MODE_FEEDBACK, ATT_GROUPED, 0, 1, true,
            std::make_shared<CGetCmdDataReturnType<C, std::uint8_t>>(this, [](C* c) { return c->GetMode(); }),
            std::make_shared<CSetCmdDataReturnEStatus<C, std::uint8_t>>(
                this, [](C* c, std::uint8_t v) { return c->SetMode(v); }),
            std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, MODE_EEO)));
    }
}
