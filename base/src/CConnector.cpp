#include "CConnector.h"

#include <memory>

#include "CCommandLimits.h"
#include "CCommandList.h"
#include "CDigitalIo.h"
#include "CDigitalIoCfgGroup.h"
#include "CDigitalIoManager.h"
#include "CGetCommandData.h"
#include "CReadWriteCommand.h"
#include "CSetCommandData.h"
#include "CmdHndlDataTypes.h"
#include "Feedback/CFeedbackUserParameters.h"
#include "IFeedbackChannel.h"
#include "IFeedbackManager.h"
#include "Log.h"

namespace {
constexpr const char* CONNECTOR_SOURCE_PATH = "base/src/CConnector";
// Bit of the feedback's user-parameter change mask: the type selection changed.
constexpr std::uint64_t CHANGE_TYPE_SELECTION = 2;
// The mode is restored in a load's first group: whether the connector's
// feedback has a device (and with it the motor data that locks the motor
// keywords) is settled before the feedback selections and the motor data.
constexpr std::int32_t NV_ORDER_MODE = 0;
}  // namespace

CConnector::CConnector(IFeedbackManager& feedbacks, CDigitalIoManager& dios, std::uint8_t number, Mode mode)
    : m_mode(mode), m_feedback_manager(feedbacks), m_dio_manager(dios), m_number(number)
{
}

CConnector::~CConnector()
{
    // The feedback's notifier owns the observer and may outlive the connector.
    if (m_alive) {
        *m_alive = nullptr;
    }
}

EStatus CConnector::Initialize()
{
    m_dios.clear();
    for (const auto& dio : m_dio_manager.GetDios()) {
        if (dio && dio->GetType() == SDigitalIoConfig::TYPE_BIDIRECTIONAL && dio->GetConnectorId() == m_number) {
            m_dios.push_back(dio.get());
        }
    }
    if (m_dios.empty()) {
        VRX_LOG(CONNECTOR_SOURCE_PATH, Log::Thread, Log::Error, "No DIOs for connector %d", static_cast<int>(m_number));
        return CmdStatus::UnknownFault;
    }
    if (m_feedback == nullptr) {
        for (std::uint8_t id : m_feedback_manager.GetFeedbackIds(false)) {
            auto* feedback = dynamic_cast<IFeedbackChannel*>(m_feedback_manager.FindFeedback(id));
            if (feedback != nullptr && feedback->GetConnector() == m_number) {
                m_feedback = feedback;
            }
        }
        if (m_feedback == nullptr) {
            VRX_LOG(CONNECTOR_SOURCE_PATH, Log::Thread, Log::Error, "Failed to find a feedback for connector %d",
                    static_cast<int>(m_number));
            return CmdStatus::UnknownFault;
        }
    }
    if (!m_alive) {
        m_alive = std::make_shared<CConnector*>(this);
        std::shared_ptr<CConnector*> alive = m_alive;
        auto* observer = new CFeedbackUserParameters::ChangeNotifier::CCustomisedObserverStdFunction(
            [alive](std::uint64_t mask) {
                CConnector* connector = *alive;
                if (connector != nullptr && (mask & CHANGE_TYPE_SELECTION) != 0 &&
                    connector->m_mode == MODE_FEEDBACK) {
                    (void)connector->ConfigureAllDios();
                }
            });
        if (!m_feedback->GetUserParameters().AttachObserver(observer)) {
            delete observer;
            m_alive.reset();
            VRX_LOG(CONNECTOR_SOURCE_PATH, Log::Thread, Log::Error, "Cannot observe the feedback user parameters");
            return CmdStatus::UnknownFault;
        }
    }
    TellFeedbackOwnership();
    for (CDigitalIo* dio : m_dios) {
        if (dio == nullptr) {
            VRX_LOG(CONNECTOR_SOURCE_PATH, Log::Thread, Log::Error, "Nullptr in dio array for connector %d",
                    static_cast<int>(m_number));
            return CmdStatus::UnknownFault;
        }
        dio->SetConnectorGpioMode(m_mode == MODE_GPIO);
        const EStatus status = ConfigureDio(*dio);
        if (status != STATUS_SUCCESS) {
            VRX_LOG(CONNECTOR_SOURCE_PATH, Log::Thread, Log::Error, "Failed Configuring DIO%d",
                    static_cast<int>(dio->GetNumber()));
            return status;
        }
    }
    return STATUS_SUCCESS;
}

EStatus CConnector::SetMode(std::uint8_t mode)
{
    if (mode == m_mode) {
        return STATUS_SUCCESS;
    }
    if (m_feedback != nullptr && m_feedback_manager.IsFeedbackUsedByEnabledAxis(m_feedback->GetNumber())) {
        return CmdStatus::AxisEnabled;
    }
    m_mode = static_cast<Mode>(mode);
    TellFeedbackOwnership();
    (void)ConfigureAllDios();
    // The feedback identifies its device again in either direction: in the
    // other mode it finds none, and the axes that use it learn that the
    // motor data its device gave are gone.
    if (m_feedback != nullptr) {
        m_feedback->Identify();
    }
    return STATUS_SUCCESS;
}

EStatus CConnector::SetEeoLoopback(std::uint8_t flag)
{
    if (flag != 0 && m_mode != MODE_FEEDBACK) {
        return CmdStatus::UnknownFault;
    }
    if (flag == 0 && m_eeo_loopback == 0) {
        return CmdStatus::UnknownFault;
    }
    m_eeo_loopback = flag != 0 ? 1 : 0;
    (void)ConfigureAllDios();
    return STATUS_SUCCESS;
}

void CConnector::TellFeedbackOwnership()
{
    if (m_feedback != nullptr) {
        m_feedback->SetConnectorActive(m_mode == MODE_FEEDBACK);
    }
}

EStatus CConnector::ConfigureAllDios()
{
    EStatus result = STATUS_SUCCESS;
    for (CDigitalIo* dio : m_dios) {
        dio->SetConnectorGpioMode(m_mode == MODE_GPIO);
        const EStatus status = ConfigureDio(*dio);
        if (result == STATUS_SUCCESS) {
            result = status;
        }
    }
    return result;
}

std::uint32_t CConnector::GetEeoCode(const CDigitalIo& dio) const
{
    const auto entry = m_pin_table.find(static_cast<std::uint16_t>(dio.GetNumber()));
    return entry == m_pin_table.end() ? 0 : entry->second;
}

int CConnector::IndexOf(const CDigitalIo& dio) const
{
    for (std::size_t i = 0; i < m_dios.size(); ++i) {
        if (m_dios[i] == &dio) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CConnector::ConfigureEeoPin(CDigitalIo& dio, bool skip_third_and_fourth) const
{
    dio.SetOwnership(OWN_OUTPUT);
    (void)dio.SetDirection(1);
    SetSourceCode(dio, GetEeoCode(dio));
    const int index = IndexOf(dio);
    if (!skip_third_and_fourth || (index != 2 && index != 3)) {
        SetTerminationBit(dio, dio.GetTermination() == 3);
    }
}

void CConnector::WriteBits(CDigitalIo& dio, std::uint32_t mask, std::uint32_t bits)
{
    dio.WriteRegister((dio.ReadRegister() & ~mask) | (bits & mask));
}

void CConnector::SetSourceCode(CDigitalIo& dio, std::uint32_t code)
{
    dio.SelectPinSource(static_cast<std::uint8_t>(code));
}

void CConnector::SetOutputBit(CDigitalIo& dio, bool output) { WriteBits(dio, BIT_OUTPUT, output ? BIT_OUTPUT : 0); }

void CConnector::SetTerminationBit(CDigitalIo& dio, bool condition)
{
    const bool set = (dio.GetTerminationInversion() != 0) != condition;
    WriteBits(dio, BIT_TERMINATION, set ? BIT_TERMINATION : 0);
}

void CConnector::RegisterModeCommands(CCommandList& list, const char* mode_name, const char* loopback_name,
                                      std::uint16_t instance, std::uint8_t max_mode, std::uint8_t default_mode)
{
    using C = CConnector;
    auto* mode = new CReadWriteCommand<std::uint8_t>(
        ID_MODE, mode_name, instance, default_mode, ATT_NV | ATT_GROUPED, 0, 1, true,
        std::make_shared<CGetCmdDataReturnType<C, std::uint8_t>>(this, [](C* c) { return c->GetMode(); }),
        std::make_shared<CSetCmdDataReturnEStatus<C, std::uint8_t>>(this,
                                                                     [](C* c, std::uint8_t v) { return c->SetMode(v); }),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, max_mode));
    mode->SetNvOrder(NV_ORDER_MODE);
    list.RegisterCommand(mode);
    // Shown to a user of role level 2 or higher only.
    list.RegisterCommand(new CReadWriteCommand<std::uint8_t>(
        ID_EEO_LOOPBACK, loopback_name, instance, 0, ATT_GROUPED, static_cast<std::uint32_t>(ATT_PRODUCTION >> 32), 1,
        true, std::make_shared<CGetCmdDataReturnType<C, std::uint8_t>>(this, [](C* c) { return c->GetEeoLoopback(); }),
        std::make_shared<CSetCmdDataReturnEStatus<C, std::uint8_t>>(
            this, [](C* c, std::uint8_t v) { return c->SetEeoLoopback(v); }),
        std::make_shared<CCommandLimitsMinMax<std::uint8_t>>(0, 1)));
}
