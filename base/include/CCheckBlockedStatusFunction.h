// Blocked-status checks: a keyword asks before each write whether writes are
// refused now, and with which status (0 allows the write).
#pragma once

#include <cstdint>
#include <functional>

#include "EStatus.h"

class CCheckBlockedStatusFunction
{
public:
    virtual ~CCheckBlockedStatusFunction() = default;
    virtual EStatus GetBlockedStatus(std::uint16_t requester) = 0;
};

class CCheckBlockedStatusFunctionNull : public CCheckBlockedStatusFunction
{
public:
    EStatus GetBlockedStatus(std::uint16_t) override { return STATUS_SUCCESS; }
};

// The requester is ignored.
template <typename C>
class CCheckBlockedStatusFunctionWithNoArg : public CCheckBlockedStatusFunction
{
public:
    using Function = std::function<EStatus(C*)>;
    CCheckBlockedStatusFunctionWithNoArg(C* owner, Function function) : m_owner(owner), m_function(std::move(function)) {}
    EStatus GetBlockedStatus(std::uint16_t) override { return m_function(m_owner); }

private:
    C* m_owner;
    Function m_function;
};

template <typename C, typename A>
class CCheckBlockedStatusFunctionWithArg : public CCheckBlockedStatusFunction
{
public:
    using Function = std::function<EStatus(C*, std::uint16_t, A)>;
    CCheckBlockedStatusFunctionWithArg(C* owner, Function function, A argument)
        : m_owner(owner), m_function(std::move(function)), m_argument(argument) {}
    EStatus GetBlockedStatus(std::uint16_t requester) override { return m_function(m_owner, requester, m_argument); }

private:
    C* m_owner;
    Function m_function;
    A m_argument;
};
