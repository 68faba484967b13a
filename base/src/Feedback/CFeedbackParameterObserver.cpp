#include "Feedback/CFeedbackParameterObserver.h"

#include <memory>
#include <utility>

CFeedbackParameterObserver::CFeedbackParameterObserver(CFeedbackUserParameters& parameters, Callback callback)
    : m_parameters(parameters), m_callback(std::move(callback))
{
}

CFeedbackParameterObserver::~CFeedbackParameterObserver()
{
    if (m_observer != nullptr) {
        m_parameters.GetNotifier().RemoveObserver(m_observer);
        delete m_observer;
    }
}

bool CFeedbackParameterObserver::Attach()
{
    if (m_observer != nullptr) {
        return false;
    }
    auto observer = std::make_unique<Observer>([this](std::uint64_t bits) { m_callback(bits); });
    if (!m_parameters.AttachObserver(observer.get())) {
        return false;
    }
    m_observer = observer.release();
    return true;
}

bool CFeedbackParameterObserver::Attach(Callback callback)
{
    if (m_observer != nullptr) {
        return false;
    }
    m_callback = std::move(callback);
    return Attach();
}
