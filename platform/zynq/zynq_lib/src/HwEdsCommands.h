// The three keywords over the board descriptions: HW.PRINTEDS lists one,
// HW.EDSPARAM reads and changes single parameters by text, HW.PROGRAMEDS
// writes one back to flash. Each runs on "service_thread" through the
// system information.
#pragma once

#include <cstdint>

#include "CCommand.h"
#include "CEdsParamsBase.h"

class CSystemInfo;

class HwPrintEdsCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 836;
    explicit HwPrintEdsCommand(CSystemInfo& info);
    EStatus Execute(CCommandRequest& request) override;

private:
    CSystemInfo& m_info;
};

class HwEdsParamCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 837;
    explicit HwEdsParamCommand(CSystemInfo& info);
    EStatus Execute(CCommandRequest& request) override;
    // Hands the request to the description of that number: 0 control-board
    // factory, 1 power-board factory, 2 power-board updateable.
    virtual EStatus AccessFile(std::int64_t file_number, const SEdsTextRequest& request, CCharBuf& reply);

protected:
    // The same keyword under another name and instance (a module's own
    // descriptions), with the given high attribute word.
    HwEdsParamCommand(CSystemInfo& info, std::uint16_t id, const char* name, std::uint16_t instance,
                      std::uint32_t flags_high);

private:
    CSystemInfo& m_info;
};

class HwProgramEdsCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 838;
    explicit HwProgramEdsCommand(CSystemInfo& info);
    EStatus Execute(CCommandRequest& request) override;

private:
    CSystemInfo& m_info;
};
