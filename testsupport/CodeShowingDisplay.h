// A front-panel display for tests in process: it shows the Maintainer code to
// the test, which types it back as a technician reads it off the drive. A
// test puts it in with CDriveUserManager::SetDisplay and keeps it alive as
// long as the drive may show a code. A drive of the test's own may also own
// it as its display and learn when the start-up initialises it.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "CDriveUserManager.h"
#include "Display/CDisplay.h"

class CodeShowingDisplay : public Display::CDisplay
{
public:
    void RegisterCommands(CCommandList&) override {}
    void SetIoLists(NumberList, NumberList, NumberList) override {}
    // Runs on main during the drive's start-up.
    EStatus InitializeBeforeThreadsStart(std::uint8_t) override
    {
        if (m_on_initialize) {
            m_on_initialize();
        }
        return 0;
    }
    void InitializeAfterThreadsStart() override {}
    // Runs on service_thread (or on the test's thread without a drive).
    void ShowAccessCode(const char* code) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_code = code;
    }
    bool ShowsAccessCode() const override { return m_shown.load(); }
    // false: the display takes the code but shows it to no one, as the null
    // display does; the test still sees the code.
    void SetShown(bool shown) { m_shown.store(shown); }

    // The code shown now (empty when none). Read between replies.
    std::string Code() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_code;
    }

    // Called by InitializeBeforeThreadsStart (set before the drive starts).
    void OnInitialize(std::function<void()> call) { m_on_initialize = std::move(call); }

    // Puts this display into the manager and leaves it there.
    CodeShowingDisplay& ShowFor(UserMgmt::CDriveUserManager& users)
    {
        users.SetDisplay(this);
        return *this;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_code;
    std::atomic<bool> m_shown{true};
    std::function<void()> m_on_initialize;
};
