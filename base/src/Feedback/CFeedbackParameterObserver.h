// A device's subscription to the changes of its channel's user parameters:
// attached once when the device is initialised, detached when the device is
// destroyed, so the notifier never calls into a device that is gone. The
// parameters outlive it (the channel destroys its device first).
#pragma once

#include <cstdint>
#include <functional>

#include "Feedback/CFeedbackUserParameters.h"

class CFeedbackParameterObserver
{
public:
    explicit CFeedbackParameterObserver(CFeedbackUserParameters& parameters) : m_parameters(parameters) {}
    ~CFeedbackParameterObserver();
    CFeedbackParameterObserver(const CFeedbackParameterObserver&) = delete;
    CFeedbackParameterObserver& operator=(const CFeedbackParameterObserver&) = delete;

    // Attaches the callback (it runs on the thread that changes the
    // parameters); false when one is attached already or the list is full.
    bool Attach(std::function<void(std::uint64_t)> callback);

private:
    CFeedbackUserParameters& m_parameters;
    CFeedbackUserParameters::ChangeNotifier::CObserver* m_observer = nullptr;
};
