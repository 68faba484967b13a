#include "OperationalNotifier.h"

COperationalNotifier& OperationalNotifier()
{
    static COperationalNotifier notifier;
    return notifier;
}

void NotifyOperational() { OperationalNotifier().Notify(true); }

void ResetOperationalNotifier() { OperationalNotifier().DeleteAllObservers(); }
