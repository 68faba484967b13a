// Feeds a progress reporter with the bytes a flash operation has done. The
// reporter is optional everywhere; null means nobody follows the progress.
#pragma once

#if __has_include("CProgressNotifier.h")
#include "CProgressNotifier.h"
#define VRX_HAS_PROGRESS_NOTIFIER 1
#else
class CProgressNotifier;
#endif

inline void AddFlashProgress([[maybe_unused]] CProgressNotifier* notifier, [[maybe_unused]] double amount)
{
#ifdef VRX_HAS_PROGRESS_NOTIFIER
    if (notifier != nullptr) {
        notifier->AddProgress(amount);
    }
#endif
}
