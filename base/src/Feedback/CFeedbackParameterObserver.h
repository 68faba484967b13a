// A device's attachment to the change notifier of its channel's user
// parameters: attached once, at the device's first initialisation, and
// detached again when the device goes, so the channel's notifier never calls
// into a destroyed device.
#pragma once

#include <cstdint>
#include <functional>

#include "Feedback/CFeedbackUserParameters.h"

class CFeedbackParameterObserver
{
public:
    // Runs on the thread that changes the user parameter (service_thread,
    // through a keyword; main during start-up).
    using Callback = std::function<void(std::uint64_t)>;

    explicit CFeedbackParameterObserver(CFeedbackUserParameters& parameters, Callback callback = {});
    // Detaches the observer. The user parameters must outlive the device.
    ~CFeedbackParameterObserver();
    CFeedbackParameterObserver(const CFeedbackParameterObserver&) = delete;
    CFeedbackParameterObserver& operator=(const CFeedbackParameterObserver&) = delete;

    bool IsAttached() const { return m_observer != nullptr; }
    // Attaches the observer; false when it is attached already or the
    // notifier's list is full.
    bool Attach();
    // Sets the callback, then attaches as above.
    bool Attach(Callback callback);

private:
    using Observer = CFeedbackUserParameters::ChangeNotifier::CCustomisedObserverStdFunction;

    CFeedbackUserParameters& m_parameters;
    Callback m_callback;
    Observer* m_observer = nullptr;  // owned while attached
};
