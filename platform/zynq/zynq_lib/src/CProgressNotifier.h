// Progress of a long operation (image download, flash writes): the writing
// thread adds done units, the percent observers hear the new percentage, and
// the final status goes to the final-status observers.
#pragma once

#include "CMutex.h"
#include "CNotifier.h"
#include "EStatus.h"

class CProgressNotifier
{
public:
    using CPercentNotifier = CNotifier<double, 4>;
    using CStatusNotifier = CNotifier<EStatus, 4>;

    CProgressNotifier() = default;
    ~CProgressNotifier() = default;
    CProgressNotifier(const CProgressNotifier&) = delete;
    CProgressNotifier& operator=(const CProgressNotifier&) = delete;

    // Starts a progress over `total` units of work: nothing done yet.
    void Start(double total);
    // Adds done units (capped at the total) and tells the percent observers
    // the new percentage. With no work to do (total 0) the progress is 100.
    void AddProgress(double amount);

    // Observers are owned by the notifier once attached. A fifth percent
    // observer is ignored (answers false); a fifth final-status observer is a
    // broken invariant.
    bool AttachPercentObserver(CPercentNotifier::CObserver* observer);
    void AttachStatusObserver(CStatusNotifier::CObserver* observer);
    // Announces the final status of the operation.
    void NotifyFinalStatus(EStatus status);

    double GetTotal();
    double GetDone();
    double GetPercent();

    CPercentNotifier& PercentNotifier() { return m_percent_notifier; }
    CStatusNotifier& StatusNotifier() { return m_status_notifier; }

private:
    double m_total = 0.0;
    double m_done = 0.0;
    double m_percent = 0.0;
    CPercentNotifier m_percent_notifier;
    CStatusNotifier m_status_notifier;
    vrx::CMutex m_mutex{true};
};
