// DRV.LOGIN: reading shows the logged-in user and its roles, writing
// "name password" logs in.
#pragma once

#include "CCommand.h"

namespace UserMgmt {

class CDriveUserManager;

class LoginCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 230;
    static constexpr const char* NAME = "DRV.LOGIN";
    static constexpr std::uint8_t TIMEOUT_SECONDS = 5;

    explicit LoginCommand(CDriveUserManager& manager);
    EStatus Execute(CCommandRequest& request) override;

private:
    CDriveUserManager& m_manager;
};

}  // namespace UserMgmt
