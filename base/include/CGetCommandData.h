// Getter policies of the keywords: how a keyword reads its value (a plain
// variable, an owner's member function, another keyword). Each answers with
// the value widened to the 64-bit command value and a status.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "CExpected.h"
#include "CmdHndlDataTypes.h"

class CCommand;

class CGetCommandData
{
public:
    static constexpr const char* ASSERT_PATH = "base/include/CGetCommandData";

    virtual ~CGetCommandData() = default;
    // Reads the value into a 64-bit word.
    virtual EStatus Get(std::uint64_t& /*value*/) { return CmdStatus::UnknownFault; }
    // The value read, the status dropped.
    virtual std::uint64_t GetValue()
    {
        std::uint64_t value = 0;
        (void)Get(value);
        return value;
    }
    virtual std::uint64_t GetValueWithStatus(EStatus* status)
    {
        std::uint64_t value = 0;
        const EStatus s = Get(value);
        if (status != nullptr) {
            *status = s;
        }
        return value;
    }
    // Reads one element of an array.
    virtual EStatus GetElement(std::uint16_t /*index*/, std::uint64_t& /*value*/) { return CmdStatus::UnknownFault; }
    virtual std::uint64_t GetElementValue(const std::uint16_t& index)
    {
        std::uint64_t value = 0;
        (void)GetElement(index, value);
        return value;
    }
};

// Every read answers 1; the getter of a new keyword.
class CGetCommandDataNull : public CGetCommandData
{
};

class CGetCmdObjectDoesNotExist : public CGetCommandData
{
public:
    EStatus Get(std::uint64_t& /*value*/) override { return CmdStatus::ObjectDoesNotExist; }
    EStatus GetElement(std::uint16_t, std::uint64_t&) override { return CmdStatus::ObjectDoesNotExist; }
};

class CGetCmdSubIndexDoesNotExist : public CGetCommandData
{
public:
    EStatus Get(std::uint64_t& value) override
    {
        value = 0;
        return CmdStatus::SubIndexDoesNotExist;
    }
    EStatus GetElement(std::uint16_t, std::uint64_t& value) override
    {
        value = 0;
        return CmdStatus::SubIndexDoesNotExist;
    }
};

// Typed getter base: T is the value type.
template <typename T>
class CGetCommandDataT : public CGetCommandData
{
public:
    using ValueType = T;
};

// Reads a plain variable.
template <typename T>
class CGetCmdDataDirect : public CGetCommandDataT<T>
{
public:
    explicit CGetCmdDataDirect(const T* variable) : m_variable(variable)
    {
        VRX_ASSERT_AT(variable != nullptr, CGetCommandData::ASSERT_PATH, 257);
    }
    EStatus Get(std::uint64_t& value) override
    {
        value = CCommandValue::From<T>(*m_variable);
        return STATUS_SUCCESS;
    }
    const T* GetAddress() const { return m_variable; }

private:
    const T* m_variable;
};

// Calls an owner's member function returning T.
template <typename C, typename T>
class CGetCmdDataReturnType : public CGetCommandDataT<T>
{
public:
    using Function = std::function<T(C*)>;
    CGetCmdDataReturnType(C* owner, Function function) : m_owner(owner), m_function(std::move(function)) {}
    EStatus Get(std::uint64_t& value) override
    {
        value = CCommandValue::From<T>(m_function(m_owner));
        return STATUS_SUCCESS;
    }

private:
    C* m_owner;
    Function m_function;
};

template <typename C, typename T, typename A>
class CGetCmdDataReturnTypeWithArg : public CGetCommandDataT<T>
{
public:
    using Function = std::function<T(C*, A)>;
    CGetCmdDataReturnTypeWithArg(C* owner, Function function, A argument)
        : m_owner(owner), m_function(std::move(function)), m_argument(argument) {}
    EStatus Get(std::uint64_t& value) override
    {
        value = CCommandValue::From<T>(m_function(m_owner, m_argument));
        return STATUS_SUCCESS;
    }

private:
    C* m_owner;
    Function m_function;
    A m_argument;
};

template <typename C, typename T, typename A, typename B>
class CGetCmdDataReturnTypeWithTwoArgs : public CGetCommandDataT<T>
{
public:
    using Function = std::function<T(C*, A, B)>;
    CGetCmdDataReturnTypeWithTwoArgs(C* owner, Function function, A first, B second)
        : m_owner(owner), m_function(std::move(function)), m_first(first), m_second(second) {}
    EStatus Get(std::uint64_t& value) override
    {
        value = CCommandValue::From<T>(m_function(m_owner, m_first, m_second));
        return STATUS_SUCCESS;
    }

private:
    C* m_owner;
    Function m_function;
    A m_first;
    B m_second;
};

// Member function returns CExpected<T>: a failure gives its status.
template <typename C, typename T>
class CGetCmdDataReturnExpected : public CGetCommandDataT<T>
{
public:
    using Function = std::function<CExpected<T>(C*)>;
    CGetCmdDataReturnExpected(C* owner, Function function) : m_owner(owner), m_function(std::move(function)) {}
    EStatus Get(std::uint64_t& value) override
    {
        const CExpected<T> result = m_function(m_owner);
        if (!result.HasValue()) {
            return result.GetStatus();
        }
        value = CCommandValue::From<T>(result.Value());
        return STATUS_SUCCESS;
    }

private:
    C* m_owner;
    Function m_function;
};

template <typename C, typename T, typename A>
class CGetCmdDataReturnExpectedWithArg : public CGetCommandDataT<T>
{
public:
    using Function = std::function<CExpected<T>(C*, A)>;
    CGetCmdDataReturnExpectedWithArg(C* owner, Function function, A argument)
        : m_owner(owner), m_function(std::move(function)), m_argument(argument) {}
    EStatus Get(std::uint64_t& value) override
    {
        const CExpected<T> result = m_function(m_owner, m_argument);
        if (!result.HasValue()) {
            return result.GetStatus();
        }
        value = CCommandValue::From<T>(result.Value());
        return STATUS_SUCCESS;
    }

private:
    C* m_owner;
    Function m_function;
    A m_argument;
};

// Member function fills a T through a reference and returns the status.
template <typename C, typename T>
class CGetCmdDataReturnStatusWithArgReference : public CGetCommandDataT<T>
{
public:
    using Function = std::function<EStatus(C*, T&)>;
    CGetCmdDataReturnStatusWithArgReference(C* owner, Function function)
        : m_owner(owner), m_function(std::move(function)) {}
    // A list result (ObjectData::Info) is kept here and read as its address,
    // valid until the next read.
    EStatus Get(std::uint64_t& value) override
    {
        T result{};
        const EStatus status = m_function(m_owner, result);
        if (status == STATUS_SUCCESS) {
            if constexpr (std::is_same_v<T, ObjectData::Info>) {
                m_list = result;
                value = CCommandValue::From(&m_list);
            } else {
                value = CCommandValue::From<T>(result);
            }
        }
        return status;
    }

private:
    C* m_owner;
    Function m_function;
    ObjectData::Info m_list;
};

// Reads element i of a plain array; the keyword checks the index.
template <typename T>
class CGetCmdArrayDataDirect : public CGetCommandDataT<T>
{
public:
    explicit CGetCmdArrayDataDirect(const T* array) : m_array(array)
    {
        VRX_ASSERT_AT(array != nullptr, CGetCommandData::ASSERT_PATH, 380);
    }
    EStatus GetElement(std::uint16_t index, std::uint64_t& value) override
    {
        value = CCommandValue::From<T>(m_array[index]);
        return STATUS_SUCCESS;
    }
    const T* GetAddress() const { return m_array; }

private:
    const T* m_array;
};

template <typename C, typename T>
class CGetCmdArrayDataReturnType : public CGetCommandDataT<T>
{
public:
    using Function = std::function<T(C*, std::uint16_t)>;
    CGetCmdArrayDataReturnType(C* owner, Function function) : m_owner(owner), m_function(std::move(function)) {}
    EStatus GetElement(std::uint16_t index, std::uint64_t& value) override
    {
        value = CCommandValue::From<T>(m_function(m_owner, index));
        return STATUS_SUCCESS;
    }

private:
    C* m_owner;
    Function m_function;
};

template <typename C, typename T>
class CGetCmdArrayDataReturnExpected : public CGetCommandDataT<T>
{
public:
    using Function = std::function<CExpected<T>(C*, std::uint16_t)>;
    CGetCmdArrayDataReturnExpected(C* owner, Function function) : m_owner(owner), m_function(std::move(function)) {}
    EStatus GetElement(std::uint16_t index, std::uint64_t& value) override
    {
        const CExpected<T> result = m_function(m_owner, index);
        if (!result.HasValue()) {
            return result.GetStatus();
        }
        value = CCommandValue::From<T>(result.Value());
        return STATUS_SUCCESS;
    }

private:
    C* m_owner;
    Function m_function;
};

// Reads another keyword (operation 1, requester 2) and narrows its value to T.
template <typename T>
class CGetCmdDataLecacy : public CGetCommandDataT<T>
{
public:
    explicit CGetCmdDataLecacy(CCommand* source) : m_source(source) {}
    EStatus Get(std::uint64_t& value) override;

private:
    CCommand* m_source;
};

// Gives a stored text pointer.
class CGetCmdDataString : public CGetCommandDataT<const char*>
{
public:
    explicit CGetCmdDataString(const char* text) : m_text(text) {}
    EStatus Get(std::uint64_t& value) override
    {
        value = CCommandValue::From(m_text);
        return STATUS_SUCCESS;
    }

private:
    const char* m_text;
};

// A shared getter of a constant text; a null text is an assertion.
inline std::shared_ptr<CGetCmdDataString> MakeGetCmdDataString(const char* text)
{
    VRX_ASSERT_AT(text != nullptr, CGetCommandData::ASSERT_PATH, 288);
    return std::make_shared<CGetCmdDataString>(text);
}
