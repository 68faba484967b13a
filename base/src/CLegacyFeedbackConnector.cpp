#include "CLegacyFeedbackConnector.h"

#include "CDigitalIo.h"
#include "IFeedbackChannel.h"
#include "Log.h"

namespace {
constexpr const char* LEGACY_FEEDBACK_CONNECTOR_SOURCE_PATH = "base/src/CLegacyFeedbackConnector";
constexpr std::uint8_t FB3 = 3;
}  // namespace

CLegacyFeedbackConnector::CLegacyFeedbackConnector(IFeedbackManager& feedbacks, CDigitalIoManager& dios,
                                                   std::uint8_t number, const CEEOCfgGroup& connectors,
                                                   std::uint8_t feedback_variant)
    : CConnector(feedbacks, dios, number, MODE_FEEDBACK), m_connectors(connectors), m_feedback_variant(feedback_variant)
{
}

EStatus CLegacyFeedbackConnector::Initialize()
{
    const EStatus status = CConnector::Initialize();
    if (status != STATUS_SUCCESS) {
        return status;
    }
    // A SuperUser can change the board description: a connector it does not
    // fit is left out instead of stopping the start.
    const std::uint8_t feedback = m_feedback->GetNumber();
    const bool fits = m_feedback_variant == 2   ? (feedback == 3 || feedback == 5)
                      : m_feedback_variant == 3 ? (feedback == 3 || feedback == 4)
                                                : true;
    if (!fits) {
        VRX_LOG(LEGACY_FEEDBACK_CONNECTOR_SOURCE_PATH, Log::Thread, Log::Error, "Connector %d: FB%d does not fit feedback variant %d",
                static_cast<int>(m_number), static_cast<int>(feedback), static_cast<int>(m_feedback_variant));
        return CmdStatus::UnknownFault;
    }
    m_variant_offset = feedback == FB3 ? 0 : 1;
    for (const SEeoConfig& entry : m_connectors) {
        if (entry.ConnectorId != m_number) {
            continue;
        }
        if (entry.AId == 0 || entry.BId == 0) {
            VRX_LOG(LEGACY_FEEDBACK_CONNECTOR_SOURCE_PATH, Log::Thread, Log::Error, "Connector %d: encoder output DIOs missing",
                    static_cast<int>(m_number));
            return CmdStatus::UnknownFault;
        }
        const std::uint32_t channel = entry.Id.Get() - 1u;
        m_pin_table[entry.AId] = CODE_EEO_A + channel;
        m_pin_table[entry.BId] = CODE_EEO_B + channel;
        if (entry.ZId != 0) {
            m_pin_table[entry.ZId] = CODE_EEO_Z + channel;
        }
        break;
    }
    // The pins were configured before the offset and the codes were known.
    return ConfigureAllDios();
}

EStatus CLegacyFeedbackConnector::ConfigureDio(CDigitalIo& dio)
{
    dio.WriteRegister(dio.GetCfg());
    const int index = IndexOf(dio);
    if (m_mode == MODE_EEO || m_eeo_loopback != 0) {
        ConfigureEeoPin(dio, true);
    } else if (m_mode == MODE_GPIO) {
        dio.SetOwnership(OWN_ALL);
        dio.Reapply();
        SetSourceCode(dio, 0);
    } else {
        dio.SetOwnership(OWN_NOTHING);
        if (m_feedback == nullptr) {
            VRX_LOG(LEGACY_FEEDBACK_CONNECTOR_SOURCE_PATH, Log::Thread, Log::Error, "Failed to find FB3");
            return CmdStatus::UnknownFault;
        }
        dio.SetConfig(dio.GetCfg());
        const std::int16_t type = m_feedback->GetSelectedFeedbackType();
        const bool first_pair = index == 0 || index == 1;
        if (type == 1) {
            SetSourceCode(dio, 0);
        } else if ((type >= 10 && type <= 14) || type == 20 || type == 21) {
            SetOutputBit(dio, false);
            if (first_pair) {
                SetTerminationBit(dio, dio.GetTermination() != 2);
            }
            SetSourceCode(dio, 0);
        } else if (type == 40) {
            if (first_pair) {
                SetTerminationBit(dio, dio.GetTermination() == 3);
            }
            SetSourceCode(dio, 0);
        } else if (index == 2) {
            SetSourceCode(dio, 4u + m_variant_offset);
        } else if (index == 3) {
            SetSourceCode(dio, 2u + m_variant_offset);
        } else {
            SetOutputBit(dio, false);
            SetTerminationBit(dio, dio.GetTermination() != 2);
            SetSourceCode(dio, 0);
        }
    }
    WriteBits(dio, BIT_LOOPBACK, m_eeo_loopback != 0 ? BIT_LOOPBACK : 0);
    return STATUS_SUCCESS;
}

void CLegacyFeedbackConnector::RegisterCommands(CCommandList& list)
{
    RegisterModeCommands(list, "X#.MODE", "X#.EEOLOOPBACK", m_number, MODE_GPIO, MODE_FEEDBACK);
}
