// Small helpers shared by the power-stage supervision's keyword code: typed
// getters, setters and limits bound to an owner, and the access pattern of
// keywords that only a logged-in role may change.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CCommand.h"
#include "CCommandLimits.h"
#include "CCommandPolicies.h"
#include "CDriveUserManager.h"
#include "CGetCommandData.h"
#include "CSetCommandData.h"
#include "CmdHndlDataTypes.h"

namespace Supervision {

using CmdPolicy::Getter;
using CmdPolicy::Limits;
using CmdPolicy::Setter;

// Registration half of the pattern: read-only and never saved.
inline void MakeReadOnlyUnsaved(CCommand& command)
{
    command.SetReadOnly();
    command.ClearFlags(ATT_NV);
}

// Makes the keywords writable while the user's role level is 1 or more and
// read-only (and unsaved) at level 0. The observer is removed again when
// this object goes; keywords not yet registered (null) are skipped.
class CPrivilegedWriteAccess
{
public:
    CPrivilegedWriteAccess() = default;
    ~CPrivilegedWriteAccess() { Unsubscribe(); }
    CPrivilegedWriteAccess(const CPrivilegedWriteAccess&) = delete;
    CPrivilegedWriteAccess& operator=(const CPrivilegedWriteAccess&) = delete;

    // Runs on the thread that publishes role changes (service_thread).
    void Subscribe(UserMgmt::CDriveUserManager& users, std::vector<CCommand**> commands)
    {
        Unsubscribe();
        using Notifier = UserMgmt::CDriveUserManager::RoleNotifier;
        auto* observer = new Notifier::CCustomisedObserverStdFunction(
            [commands](UserMgmt::CDriveUserManager::AccessRoles roles) {
                for (CCommand** slot : commands) {
                    if (*slot == nullptr) {
                        continue;
                    }
                    if (roles.role >= 1) {
                        (*slot)->ClearFlags(ATT_READONLY);
                        (*slot)->AddFlags(0);
                    } else {
                        MakeReadOnlyUnsaved(**slot);
                    }
                }
            });
        // A full notifier drops the observer silently.
        if (!users.GetRoleNotifier().AppendObserver(observer)) {
            delete observer;
            return;
        }
        m_users = &users;
        m_observer = observer;
    }

    void Unsubscribe()
    {
        if (m_users != nullptr) {
            m_users->GetRoleNotifier().RemoveObserver(m_observer);
            delete m_observer;
        }
        m_users = nullptr;
        m_observer = nullptr;
    }

private:
    UserMgmt::CDriveUserManager* m_users = nullptr;
    UserMgmt::CDriveUserManager::RoleNotifier::CObserver* m_observer = nullptr;
};

// Rounded half away from zero, as the supervision's voltage conversions need.
inline std::int64_t RoundHalfAway(double value)
{
    return static_cast<std::int64_t>(value < 0 ? value - 0.5 : value + 0.5);
}

}  // namespace Supervision
