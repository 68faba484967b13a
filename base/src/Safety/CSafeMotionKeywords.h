// The safe motion monitor's keyword set (one keyword per module parameter)
// and its command keywords (SAFE.PARAM, SAFE.VALIDATEPARAM, ...). The
// parameter keywords and the argument handling of the commands join with the
// module's parameter keywords: the set registers nothing yet, and each
// command answers every request with 1 ("cannot be read or written"),
// never with an unearned success.
#pragma once

#include <cstdint>

#include "CCommand.h"
#include "CCommandRequest.h"
#include "CmdHndlDataTypes.h"

class CCommandList;

namespace Safety {

class CSafeMotionMonitor;
class CSafetyDevice;

class CSafeMotionKeywords
{
public:
    CSafeMotionKeywords() = default;
    ~CSafeMotionKeywords() = default;
    CSafeMotionKeywords(const CSafeMotionKeywords&) = delete;
    CSafeMotionKeywords& operator=(const CSafeMotionKeywords&) = delete;

    // Runs on main during start.
    void RegisterCommands(CCommandList& /*list*/, CSafeMotionMonitor& /*card*/) {}
};

// What the six command keywords share until their arguments are handled.
class CSafeCommandBase : public CCommand
{
public:
    static constexpr EStatus STATUS_NOT_HANDLED = CmdStatus::UnknownFault;
    CSafeCommandBase(std::uint16_t id, const char* name, std::uint64_t flags, CSafetyDevice& card)
        : CCommand(id, name, 1, flags, 0, FIELDBUS_TYPE), m_card(card)
    {
    }
    // Runs on service_thread.
    EStatus Execute(CCommandRequest& /*request*/) override { return STATUS_NOT_HANDLED; }

protected:
    static constexpr std::uint8_t FIELDBUS_TYPE = 12;
    CSafetyDevice& m_card;
};

// The write-only text keywords.
inline constexpr std::uint64_t SAFE_TEXT_COMMAND = ATT_WRITEONLY | ATT_STRING;

class CSafeParamCommand : public CSafeCommandBase
{
public:
    CSafeParamCommand(std::uint16_t id, const char* name, CSafetyDevice& card)
        : CSafeCommandBase(id, name, ATT_INFO, card)
    {
    }
};

class CSafeValidate : public CSafeCommandBase
{
public:
    CSafeValidate(std::uint16_t id, const char* name, CSafetyDevice& card)
        : CSafeCommandBase(id, name, SAFE_TEXT_COMMAND, card)
    {
    }
};

class CSafeVerifyFw : public CSafeCommandBase
{
public:
    CSafeVerifyFw(std::uint16_t id, const char* name, CSafetyDevice& card)
        : CSafeCommandBase(id, name, SAFE_TEXT_COMMAND, card)
    {
    }
};

class CSafeInvalidateCommands : public CSafeCommandBase
{
public:
    CSafeInvalidateCommands(std::uint16_t id, const char* name, CSafetyDevice& card)
        : CSafeCommandBase(id, name, SAFE_TEXT_COMMAND, card)
    {
    }
};

class CSafeChangePassword : public CSafeCommandBase
{
public:
    CSafeChangePassword(std::uint16_t id, const char* name, CSafetyDevice& card)
        : CSafeCommandBase(id, name, SAFE_TEXT_COMMAND, card)
    {
    }
};

class CSafeSmmCommand : public CSafeCommandBase
{
public:
    CSafeSmmCommand(std::uint16_t id, const char* name, CSafetyDevice& card)
        : CSafeCommandBase(id, name, SAFE_TEXT_COMMAND | ATT_NOLIST, card)
    {
    }
};

}  // namespace Safety
