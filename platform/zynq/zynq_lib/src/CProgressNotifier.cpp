#include "CProgressNotifier.h"

#include "AssertException.h"

void CProgressNotifier::Start(double total)
{
    vrx::CMutexLock lock(m_mutex);
    m_total = total;
    m_done = 0.0;
    m_percent = 0.0;
}

void CProgressNotifier::AddProgress(double amount)
{
    double percent = 0.0;
    {
        vrx::CMutexLock lock(m_mutex);
        m_done += amount;
        if (m_done > m_total) {
            m_done = m_total;
        }
        // No work at all counts as complete rather than dividing by zero.
        m_percent = m_total > 0.0 ? m_done / m_total * 100.0 : 100.0;
        percent = m_percent;
    }
    m_percent_notifier.Notify(percent);
}

bool CProgressNotifier::AttachPercentObserver(CPercentNotifier::CObserver* observer)
{
    return m_percent_notifier.AppendObserver(observer);
}

void CProgressNotifier::AttachStatusObserver(CStatusNotifier::CObserver* observer)
{
    VRX_ASSERT_AT(m_status_notifier.AppendObserver(observer), "base/include/CProgressNotifier", 51);
}

void CProgressNotifier::NotifyFinalStatus(EStatus status)
{
    m_status_notifier.Notify(status);
}

double CProgressNotifier::GetTotal()
{
    vrx::CMutexLock lock(m_mutex);
    return m_total;
}

double CProgressNotifier::GetDone()
{
    vrx::CMutexLock lock(m_mutex);
    return m_done;
}

double CProgressNotifier::GetPercent()
{
    vrx::CMutexLock lock(m_mutex);
    return m_percent;
}
