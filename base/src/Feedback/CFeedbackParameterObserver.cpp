#include "Feedback/CFeedbackParameterObserver.h"

CFeedbackParameterObserver::~CFeedbackParameterObserver()
{
    if (m_observer != nullptr) {
        m_parameters.GetNotifier().RemoveObserver(m_observer);
        delete m_observer;
    }
}

bool CFeedbackParameterObserver::Attach(std::function<void(std::uint64_t)> callback)
{
    if (m_observer != nullptr) {
        return false;
    }
    auto* observer = new CFeedbackUserParameters::ChangeNotifier::CCustomisedObserverStdFunction(std::move(callback));
    if (!m_parameters.AttachObserver(observer)) {
        delete observer;
        return false;
    }
    m_observer = observer;
    return true;
}
