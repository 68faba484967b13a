// Action policies: what an action keyword runs. Each binds one member function
// of an owner object (not owned).
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>

#include "CCommandRequest.h"
#include "CId.h"
#include "CmdHndlDataTypes.h"

class CCharBuf;

class CActionCommandData
{
public:
    virtual ~CActionCommandData() = default;
    virtual EStatus RunWithValue(std::uint64_t& /*value*/) { return CmdStatus::UnknownFault; }
    // The whole request (value and argument list); by default the value alone.
    virtual EStatus RunWithRequest(CCommandRequest& request) { return RunWithValue(request.value); }
    virtual EStatus Run(std::uint16_t /*requester*/, std::uint32_t /*a*/, std::uint32_t /*b*/)
    {
        return CmdStatus::UnknownFault;
    }
    virtual EStatus RunWithResponse(CCharBuf* /*output*/, std::uint16_t /*requester*/, std::uint64_t /*value*/)
    {
        return CmdStatus::UnknownFault;
    }
    virtual EStatus RunElement(std::uint16_t /*index*/, std::uint16_t /*requester*/, std::uint32_t /*a*/,
                               std::uint32_t /*b*/)
    {
        return CmdStatus::UnknownFault;
    }
};

template <typename C>
class CSimpleActionCommandData : public CActionCommandData
{
public:
    using Function = std::function<EStatus(C*)>;
    CSimpleActionCommandData(C* owner, Function function) : m_owner(owner), m_function(std::move(function)) {}
    EStatus Run(std::uint16_t, std::uint32_t, std::uint32_t) override { return m_function(m_owner); }

private:
    C* m_owner;
    Function m_function;
};

template <typename C, typename A>
class CSimpleActionCommandDataWithArg : public CActionCommandData
{
public:
    using Function = std::function<EStatus(C*, A)>;
    CSimpleActionCommandDataWithArg(C* owner, Function function, A argument)
        : m_owner(owner), m_function(std::move(function)), m_argument(argument) {}
    EStatus Run(std::uint16_t, std::uint32_t, std::uint32_t) override { return m_function(m_owner, m_argument); }

private:
    C* m_owner;
    Function m_function;
    A m_argument;
};

// Receives the requester, so that motion can be refused to some callers.
template <typename C>
class CSimpleActionCommandDataWithMotionProtection : public CActionCommandData
{
public:
    using Function = std::function<EStatus(C*, std::uint16_t)>;
    CSimpleActionCommandDataWithMotionProtection(C* owner, Function function)
        : m_owner(owner), m_function(std::move(function)) {}
    EStatus Run(std::uint16_t requester, std::uint32_t, std::uint32_t) override { return m_function(m_owner, requester); }

private:
    C* m_owner;
    Function m_function;
};

template <typename C>
class CSimpleActionCommandDataWithMotionProtectionAndId : public CActionCommandData
{
public:
    using Function = std::function<EStatus(C*, std::uint16_t, CId)>;
    CSimpleActionCommandDataWithMotionProtectionAndId(C* owner, Function function, CId id)
        : m_owner(owner), m_function(std::move(function)), m_id(id) {}
    EStatus Run(std::uint16_t requester, std::uint32_t, std::uint32_t) override
    {
        return m_function(m_owner, requester, m_id);
    }

private:
    C* m_owner;
    Function m_function;
    CId m_id;
};

// Receives a copy of the request value by reference; with A =
// ObjectData::Info, the request's argument list.
template <typename C, typename A>
class CSimpleActionCommandDataWithArgReference : public CActionCommandData
{
public:
    using Function = std::function<EStatus(C*, A&)>;
    CSimpleActionCommandDataWithArgReference(C* owner, Function function)
        : m_owner(owner), m_function(std::move(function)) {}
    EStatus RunWithValue(std::uint64_t& value) override
    {
        if constexpr (std::is_same_v<A, ObjectData::Info>) {
            ObjectData::Info arguments{static_cast<std::uint16_t>(value & 0xFFFFU), nullptr};
            return m_function(m_owner, arguments);
        } else {
            A copy = static_cast<A>(value);
            return m_function(m_owner, copy);
        }
    }
    EStatus RunWithRequest(CCommandRequest& request) override
    {
        if constexpr (std::is_same_v<A, ObjectData::Info>) {
            ObjectData::Info arguments = request.GetInfo();
            if (arguments.count != 0 && arguments.texts == nullptr) {
                return CmdStatus::WrongArgumentCount;
            }
            return m_function(m_owner, arguments);
        } else {
            return RunWithValue(request.value);
        }
    }

private:
    C* m_owner;
    Function m_function;
};

template <typename C>
class CSimpleActionCommandDataWithReponse : public CActionCommandData
{
public:
    using Function = std::function<EStatus(C*, CCharBuf*, std::uint16_t, std::uint64_t)>;
    CSimpleActionCommandDataWithReponse(C* owner, Function function) : m_owner(owner), m_function(std::move(function)) {}
    EStatus Run(std::uint16_t requester, std::uint32_t, std::uint32_t) override
    {
        return RunWithResponse(nullptr, requester, 0);
    }
    EStatus RunWithResponse(CCharBuf* output, std::uint16_t requester, std::uint64_t value) override
    {
        return m_function(m_owner, output, requester, value);
    }

private:
    C* m_owner;
    Function m_function;
};

template <typename C>
class CArrayActionCommandData : public CActionCommandData
{
public:
    using Function = std::function<EStatus(C*, std::uint16_t)>;
    CArrayActionCommandData(C* owner, Function function) : m_owner(owner), m_function(std::move(function)) {}
    EStatus RunElement(std::uint16_t index, std::uint16_t, std::uint32_t, std::uint32_t) override
    {
        return m_function(m_owner, index);
    }

private:
    C* m_owner;
    Function m_function;
};

template <typename C>
class CArrayActionCommandDataWithMotionProtection : public CActionCommandData
{
public:
    using Function = std::function<EStatus(C*, std::uint16_t, std::uint16_t)>;
    CArrayActionCommandDataWithMotionProtection(C* owner, Function function)
        : m_owner(owner), m_function(std::move(function)) {}
    EStatus RunElement(std::uint16_t index, std::uint16_t requester, std::uint32_t, std::uint32_t) override
    {
        return m_function(m_owner, requester, index);
    }

private:
    C* m_owner;
    Function m_function;
};
