// Attaching and detaching the write observers of a simulated FPGA bank: one
// member function per target object, in the order of attachment, at most as
// many as the bank's notifier holds. The notifier owns the observers it
// holds.
#pragma once

#include <cstddef>

#include "CNotifier.h"

// Appends the member function of the target at the end of the list. Refused
// (false, nothing changed) when the target is already attached or the list is
// full.
template <typename TRecord, std::size_t N, typename T>
bool AttachWriteObserver(CNotifier<TRecord, N>& notifier, T& target, void (T::*handler)(TRecord))
{
    using Observer = typename CNotifier<TRecord, N>::template CCustomisedObserver<T>;
    if (handler == nullptr || notifier.GetCount() == N || notifier.FindObserverOf(&target) != nullptr) {
        return false;
    }
    auto* observer = new Observer(target, handler);
    if (!notifier.AppendObserver(observer)) {
        delete observer;
        return false;
    }
    return true;
}

// Removes and deletes the observer of the target (the order of the others
// stays); false when it was not attached. Not during a notification.
template <typename TRecord, std::size_t N>
bool DetachWriteObserver(CNotifier<TRecord, N>& notifier, const void* target)
{
    typename CNotifier<TRecord, N>::CObserver* observer = notifier.FindObserverOf(target);
    if (observer == nullptr) {
        return false;
    }
    notifier.RemoveObserver(observer);
    delete observer;
    return true;
}
