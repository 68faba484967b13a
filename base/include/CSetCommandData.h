// Setter policies of the keywords: how a keyword writes its value (a plain
// variable, an owner's member function, another keyword). The request path
// narrows with status (4 above, 6 below the range of T); the direct write
// forms narrow with an assertion.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "CCommandRequest.h"
#include "CmdHndlDataTypes.h"

class CCommand;

class CSetCommandData
{
public:
    static constexpr const char* ASSERT_PATH = "base/include/CSetCommandData";

    virtual ~CSetCommandData() = default;
    // Writes the request's value (array setters: the element of the argument).
    virtual EStatus Set(const CCommandRequest& /*request*/) { return CmdStatus::UnknownFault; }
    // Writes a 64-bit value; narrowing asserts.
    virtual EStatus SetValue(std::uint64_t /*value*/) { return CmdStatus::UnknownFault; }
    virtual void SetValueRef(const std::uint64_t& /*value*/) { VRX_FAIL_AT(ASSERT_PATH, 25); }
    virtual EStatus SetElement(std::uint16_t /*index*/, std::uint64_t& /*value*/) { return CmdStatus::UnknownFault; }
    virtual void SetElementRef(const std::uint16_t& /*index*/, const std::uint64_t& /*value*/)
    {
        VRX_FAIL_AT(ASSERT_PATH, 28);
    }
};

// Every write answers 1; the setter of a new keyword.
class CSetCommandDataNull : public CSetCommandData
{
};

class CSetCmdSubIndexDoesNotExist : public CSetCommandData
{
public:
    EStatus Set(const CCommandRequest&) override { return CmdStatus::SubIndexDoesNotExist; }
    EStatus SetValue(std::uint64_t) override { return CmdStatus::SubIndexDoesNotExist; }
    void SetValueRef(const std::uint64_t&) override {}
    EStatus SetElement(std::uint16_t, std::uint64_t&) override { return CmdStatus::SubIndexDoesNotExist; }
    void SetElementRef(const std::uint16_t&, const std::uint64_t&) override {}
};

// Typed scalar setter: narrows and hands the value to Write. `request` is null
// on the direct write forms (requester 1, second value 0, flag 0 then).
template <typename T>
class CSetCommandDataT : public CSetCommandData
{
public:
    using ValueType = T;

    EStatus Set(const CCommandRequest& request) override
    {
        T value{};
        const EStatus status = CCommandValue(request.value).TryTo(value);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        return Write(value, &request);
    }
    EStatus SetValue(std::uint64_t value) override { return Write(CmdNarrowForSet<T>(value), nullptr); }
    void SetValueRef(const std::uint64_t& value) override { (void)Write(CmdNarrowForSet<T>(value), nullptr); }

protected:
    virtual EStatus Write(T /*value*/, const CCommandRequest* /*request*/) { return CmdStatus::UnknownFault; }

    static std::uint16_t RequesterOf(const CCommandRequest* request)
    {
        return request != nullptr ? request->requester : CmdRequester::Interpreter;
    }
};

// Stores into a plain variable.
template <typename T>
class CSetCmdDataDirect : public CSetCommandDataT<T>
{
public:
    explicit CSetCmdDataDirect(T* variable) : m_variable(variable)
    {
        VRX_ASSERT_AT(variable != nullptr, CSetCommandData::ASSERT_PATH, 278);
    }
    T* GetAddress() const { return m_variable; }

protected:
    EStatus Write(T value, const CCommandRequest*) override
    {
        *m_variable = value;
        return STATUS_SUCCESS;
    }

private:
    T* m_variable;
};

template <typename C, typename T>
class CSetCmdDataReturnVoid : public CSetCommandDataT<T>
{
public:
    using Function = std::function<void(C*, T)>;
    CSetCmdDataReturnVoid(C* owner, Function function) : m_owner(owner), m_function(std::move(function)) {}

protected:
    EStatus Write(T value, const CCommandRequest*) override
    {
        m_function(m_owner, value);
        return STATUS_SUCCESS;
    }

private:
    C* m_owner;
    Function m_function;
};

template <typename C, typename T>
class CSetCmdDataReturnEStatus : public CSetCommandDataT<T>
{
public:
    using Function = std::function<EStatus(C*, T)>;
    CSetCmdDataReturnEStatus(C* owner, Function function) : m_owner(owner), m_function(std::move(function)) {}

protected:
    EStatus Write(T value, const CCommandRequest*) override { return m_function(m_owner, value); }

private:
    C* m_owner;
    Function m_function;
};

template <typename C, typename T, typename A>
class CSetCmdDataReturnEStatusArg : public CSetCommandDataT<T>
{
public:
    using Function = std::function<EStatus(C*, T, A)>;
    CSetCmdDataReturnEStatusArg(C* owner, Function function, A argument)
        : m_owner(owner), m_function(std::move(function)), m_argument(argument) {}

protected:
    EStatus Write(T value, const CCommandRequest*) override { return m_function(m_owner, value, m_argument); }

private:
    C* m_owner;
    Function m_function;
    A m_argument;
};

// Member function also receives the requester.
template <typename C, typename T>
class CSetCmdDataSourceReturnEStatus : public CSetCommandDataT<T>
{
public:
    using Function = std::function<EStatus(C*, std::uint16_t, T)>;
    CSetCmdDataSourceReturnEStatus(C* owner, Function function) : m_owner(owner), m_function(std::move(function)) {}

protected:
    EStatus Write(T value, const CCommandRequest* request) override
    {
        return m_function(m_owner, this->RequesterOf(request), value);
    }

private:
    C* m_owner;
    Function m_function;
};

template <typename C, typename T, typename A>
class CSetCmdDataSourceReturnEStatusArg : public CSetCommandDataT<T>
{
public:
    using Function = std::function<EStatus(C*, std::uint16_t, T, A)>;
    CSetCmdDataSourceReturnEStatusArg(C* owner, Function function, A argument)
        : m_owner(owner), m_function(std::move(function)), m_argument(argument) {}

protected:
    EStatus Write(T value, const CCommandRequest* request) override
    {
        return m_function(m_owner, this->RequesterOf(request), value, m_argument);
    }

private:
    C* m_owner;
    Function m_function;
    A m_argument;
};

// Member function receives requester, value, stored argument, and the
// request's second value and flag.
template <typename C, typename T, typename A>
class CSetCmdDataSourceWithNotifyReturnEStatusArg : public CSetCommandDataT<T>
{
public:
    using Function = std::function<EStatus(C*, std::uint16_t, T, A, std::uint64_t, std::uint8_t)>;
    CSetCmdDataSourceWithNotifyReturnEStatusArg(C* owner, Function function, A argument)
        : m_owner(owner), m_function(std::move(function)), m_argument(argument) {}

protected:
    EStatus Write(T value, const CCommandRequest* request) override
    {
        const std::uint64_t second = request != nullptr ? request->value2 : 0;
        const std::uint8_t flag = request != nullptr ? request->flag : 0;
        return m_function(m_owner, this->RequesterOf(request), value, m_argument, second, flag);
    }

private:
    C* m_owner;
    Function m_function;
    A m_argument;
};

// Writes another keyword (operation 2, requester 2).
template <typename T>
class CSetCmdDataLecacy : public CSetCommandDataT<T>
{
public:
    explicit CSetCmdDataLecacy(CCommand* target) : m_target(target) {}

protected:
    EStatus Write(T value, const CCommandRequest*) override;

private:
    CCommand* m_target;
};

// Array setters: Set writes the element given by the low 16 bits of the
// request's argument.
template <typename T>
class CSetCmdArrayData : public CSetCommandDataT<T>
{
public:
    EStatus Set(const CCommandRequest& request) override
    {
        T value{};
        const EStatus status = CCommandValue(request.value).TryTo(value);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        return WriteElement(request.GetIndex(), value);
    }
    EStatus SetElement(std::uint16_t index, std::uint64_t& value) override
    {
        T narrowed{};
        const EStatus status = CCommandValue(value).TryTo(narrowed);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        return WriteElement(index, narrowed);
    }
    void SetElementRef(const std::uint16_t& index, const std::uint64_t& value) override
    {
        (void)WriteElement(index, CmdNarrowForSet<T>(value));
    }

protected:
    virtual EStatus WriteElement(std::uint16_t index, T value) = 0;
};

template <typename T>
class CSetCmdArrayDataDirect : public CSetCmdArrayData<T>
{
public:
    explicit CSetCmdArrayDataDirect(T* array) : m_array(array)
    {
        VRX_ASSERT_AT(array != nullptr, CSetCommandData::ASSERT_PATH, 458);
    }
    T* GetAddress() const { return m_array; }

protected:
    EStatus WriteElement(std::uint16_t index, T value) override
    {
        m_array[index] = value;
        return STATUS_SUCCESS;
    }

private:
    T* m_array;
};

template <typename C, typename T>
class CSetCmdArrayDataReturnVoid : public CSetCmdArrayData<T>
{
public:
    using Function = std::function<void(C*, std::uint16_t, T)>;
    CSetCmdArrayDataReturnVoid(C* owner, Function function) : m_owner(owner), m_function(std::move(function)) {}

protected:
    EStatus WriteElement(std::uint16_t index, T value) override
    {
        m_function(m_owner, index, value);
        return STATUS_SUCCESS;
    }

private:
    C* m_owner;
    Function m_function;
};

template <typename C, typename T>
class CSetCmdArrayDataReturnEStatus : public CSetCmdArrayData<T>
{
public:
    using Function = std::function<EStatus(C*, std::uint16_t, T)>;
    CSetCmdArrayDataReturnEStatus(C* owner, Function function) : m_owner(owner), m_function(std::move(function)) {}

protected:
    EStatus WriteElement(std::uint16_t index, T value) override { return m_function(m_owner, index, value); }

private:
    C* m_owner;
    Function m_function;
};
