// Action keywords: a write runs the keyword's action object instead of
// storing a value; reads answer 56. Only operations 1 to 4 are accepted.
#pragma once

#include <cstdint>
#include <memory>

#include "CCommand.h"

class CActionCommand : public CCommand
{
public:
    CActionCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance, std::uint64_t flags,
                   std::shared_ptr<CActionCommandData> action)
        : CCommand(id, name_pattern, instance, flags | ATT_ACTION)
    {
        SetAction(std::move(action));
    }

    static CActionCommand* MakeSingleInstance(std::uint16_t id, const char* name_pattern, std::uint64_t flags,
                                              std::shared_ptr<CActionCommandData> action)
    {
        return new CActionCommand(id, name_pattern, 1, flags, std::move(action));
    }
    // Without a name: reached by id and instance only.
    static CActionCommand* MakeAlt(std::uint16_t id, std::uint16_t instance, std::uint64_t flags,
                                   std::shared_ptr<CActionCommandData> action)
    {
        return new CActionCommand(id, nullptr, instance, flags, std::move(action));
    }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal: return CmdStatus::NotReadable;
        case CmdOperation::Write:
        case CmdOperation::WriteInternal: {
            const EStatus status = GetBlockedStatus(request.requester);
            if (status != STATUS_SUCCESS) {
                return status;
            }
            return GetAction() ? GetAction()->Run(request.requester, 0, 0) : CmdStatus::InvalidAccess;
        }
        default: return CmdStatus::InvalidData;
        }
    }
};

// The action receives the request: its value by address, or its argument
// list (no blocked check).
class CActionCommandWithArgRequest : public CCommand
{
public:
    CActionCommandWithArgRequest(std::uint16_t id, std::uint64_t flags, std::shared_ptr<CActionCommandData> action)
        : CCommand(id, nullptr, 1, flags | ATT_ACTION)
    {
        SetAction(std::move(action));
    }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal: return CmdStatus::NotReadable;
        case CmdOperation::Write:
        case CmdOperation::WriteInternal:
            return GetAction() ? GetAction()->RunWithRequest(request) : CmdStatus::InvalidAccess;
        default: return CmdStatus::InvalidData;
        }
    }
};

// The action writes its response into the request's output buffer.
class CActionCommandWithReponse : public CCommand
{
public:
    // With `takes_value` a line may give the action one value; without it
    // any value on the line is refused and the action receives 0.
    CActionCommandWithReponse(std::uint16_t id, const char* name_pattern, std::uint16_t instance,
                              std::shared_ptr<CActionCommandData> action, bool takes_value = false)
        : CCommand(id, name_pattern, instance, ATT_ACTION), m_takes_value(takes_value)
    {
        SetAction(std::move(action));
    }

    // The action receives the written value (0 when the line gives none).
    bool TakesActionValue() const override { return m_takes_value; }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal: return CmdStatus::NotReadable;
        case CmdOperation::Write:
        case CmdOperation::WriteInternal: {
            const EStatus status = GetBlockedStatus(request.requester);
            if (status != STATUS_SUCCESS) {
                return status;
            }
            return GetAction() ? GetAction()->RunWithResponse(request.output, request.requester, request.value)
                               : CmdStatus::InvalidAccess;
        }
        default: return CmdStatus::InvalidData;
        }
    }

private:
    bool m_takes_value;
};

// An action per element: the request's argument is the element index.
class CActionArrayCommand : public CCommand
{
public:
    CActionArrayCommand(std::uint16_t id, const char* name_pattern, std::uint16_t instance, std::uint16_t first,
                        std::uint16_t last, std::uint64_t flags, std::shared_ptr<CActionCommandData> action)
        : CCommand(id, name_pattern, instance, flags | ATT_ACTION | ATT_ARRAY), m_first(first), m_last(last)
    {
        SetAction(std::move(action));
        SetNvOrder(4);
    }

    EStatus Execute(CCommandRequest& request) override
    {
        switch (request.operation) {
        case CmdOperation::Read:
        case CmdOperation::ReadInternal: return CmdStatus::NotReadable;
        case CmdOperation::Write:
        case CmdOperation::WriteInternal: {
            if (request.argument < m_first || request.argument > m_last) {
                return CmdStatus::InvalidIndex;
            }
            const auto index = static_cast<std::uint16_t>(request.argument);
            return GetAction() ? GetAction()->RunElement(index, request.requester, 0, 0) : CmdStatus::InvalidAccess;
        }
        default: return CmdStatus::InvalidData;
        }
    }

    EStatus GetIndexRange(std::uint16_t& first, std::uint16_t& last) const override
    {
        first = m_first;
        last = m_last;
        return STATUS_SUCCESS;
    }

private:
    std::uint16_t m_first;
    std::uint16_t m_last;
};

// The name-less form of a keyword class (reached by id and instance only).
template <typename Cmd, typename... Args>
Cmd* MakeCommandAlt(Args&&... args)
{
    return Cmd::MakeAlt(std::forward<Args>(args)...);
}
