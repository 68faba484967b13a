// DRV.PWDROOT: reading starts the Maintainer challenge (the code goes to the
// drive's display, the reply carries nothing), writing answers it.
#pragma once

#include "CCommand.h"

namespace UserMgmt {

class CDriveUserManager;

class PwdRootCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 232;
    static constexpr const char* NAME = "DRV.PWDROOT";
    static constexpr std::uint8_t TIMEOUT_SECONDS = 5;

    explicit PwdRootCommand(CDriveUserManager& manager);
    EStatus Execute(CCommandRequest& request) override;

private:
    CDriveUserManager& m_manager;
};

}  // namespace UserMgmt
