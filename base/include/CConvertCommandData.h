// Unit converter policies of scaled keywords: between the user value (type T)
// and the internal value (type U). The in-place forms narrow the 64-bit word
// to the source type first (4 or 6 when it does not fit).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "CId.h"
#include "CmdHndlDataTypes.h"

// The per-axis unit settings; the unit-based conversion functions take them.
class CUnits;

class CConvertCommandData
{
public:
    virtual ~CConvertCommandData() = default;
    virtual EStatus ToInternalInPlace(std::uint64_t& value) = 0;
    virtual EStatus ToUserInPlace(std::uint64_t& value) = 0;
    // 1 when there is no scale-factor function.
    virtual EStatus GetScaleFactor(double* /*factor*/) { return CmdStatus::UnknownFault; }
};

template <typename T, typename U>
class CConvertCommandDataT : public CConvertCommandData
{
public:
    using UserType = T;
    using InternalType = U;

    virtual EStatus ToInternal(T user, U* internal) = 0;
    virtual EStatus ToUser(U internal, T* user) = 0;

    EStatus ToInternalInPlace(std::uint64_t& value) override
    {
        T user{};
        EStatus status = CCommandValue(value).TryTo(user);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        U internal{};
        status = ToInternal(user, &internal);
        if (status == STATUS_SUCCESS) {
            value = CCommandValue::From<U>(internal);
        }
        return status;
    }
    EStatus ToUserInPlace(std::uint64_t& value) override
    {
        U internal{};
        EStatus status = CCommandValue(value).TryTo(internal);
        if (status != STATUS_SUCCESS) {
            return status;
        }
        T user{};
        status = ToUser(internal, &user);
        if (status == STATUS_SUCCESS) {
            value = CCommandValue::From<T>(user);
        }
        return status;
    }
};

// Member functions of an owner return the converted value.
template <typename C, typename T, typename U>
class CConvertCommandDataWithObjectReturnsValue : public CConvertCommandDataT<T, U>
{
public:
    using ToInternalFunction = std::function<U(C*, T)>;
    using ToUserFunction = std::function<T(C*, U)>;
    using ScaleFunction = std::function<double(C*)>;
    CConvertCommandDataWithObjectReturnsValue(C* owner, ToInternalFunction to_internal, ToUserFunction to_user,
                                              ScaleFunction scale = nullptr)
        : m_owner(owner), m_to_internal(std::move(to_internal)), m_to_user(std::move(to_user)), m_scale(std::move(scale))
    {
    }
    EStatus ToInternal(T user, U* internal) override
    {
        *internal = m_to_internal(m_owner, user);
        return STATUS_SUCCESS;
    }
    EStatus ToUser(U internal, T* user) override
    {
        *user = m_to_user(m_owner, internal);
        return STATUS_SUCCESS;
    }
    EStatus GetScaleFactor(double* factor) override
    {
        if (!m_scale) {
            return CmdStatus::UnknownFault;
        }
        *factor = m_scale(m_owner);
        return STATUS_SUCCESS;
    }

private:
    C* m_owner;
    ToInternalFunction m_to_internal;
    ToUserFunction m_to_user;
    ScaleFunction m_scale;
};

// Member functions of a conversion object held by shared ownership; no scale factor.
template <typename C, typename T, typename U>
class CConvertCommandDataObjectReturnsValue : public CConvertCommandDataT<T, U>
{
public:
    using ToInternalFunction = std::function<U(C*, T)>;
    using ToUserFunction = std::function<T(C*, U)>;
    CConvertCommandDataObjectReturnsValue(std::shared_ptr<C> object, ToInternalFunction to_internal,
                                          ToUserFunction to_user)
        : m_object(std::move(object)), m_to_internal(std::move(to_internal)), m_to_user(std::move(to_user))
    {
    }
    EStatus ToInternal(T user, U* internal) override
    {
        *internal = m_to_internal(m_object.get(), user);
        return STATUS_SUCCESS;
    }
    EStatus ToUser(U internal, T* user) override
    {
        *user = m_to_user(m_object.get(), internal);
        return STATUS_SUCCESS;
    }

private:
    std::shared_ptr<C> m_object;
    ToInternalFunction m_to_internal;
    ToUserFunction m_to_user;
};

// Free functions returning the value.
template <typename T, typename U>
class CConvertCommandDataReturnsValue : public CConvertCommandDataT<T, U>
{
public:
    using ToInternalFunction = std::function<U(T)>;
    using ToUserFunction = std::function<T(U)>;
    using ScaleFunction = std::function<double()>;
    CConvertCommandDataReturnsValue(ToInternalFunction to_internal, ToUserFunction to_user, ScaleFunction scale = nullptr)
        : m_to_internal(std::move(to_internal)), m_to_user(std::move(to_user)), m_scale(std::move(scale))
    {
    }
    EStatus ToInternal(T user, U* internal) override
    {
        *internal = m_to_internal(user);
        return STATUS_SUCCESS;
    }
    EStatus ToUser(U internal, T* user) override
    {
        *user = m_to_user(internal);
        return STATUS_SUCCESS;
    }
    EStatus GetScaleFactor(double* factor) override
    {
        if (!m_scale) {
            return CmdStatus::UnknownFault;
        }
        *factor = m_scale();
        return STATUS_SUCCESS;
    }

private:
    ToInternalFunction m_to_internal;
    ToUserFunction m_to_user;
    ScaleFunction m_scale;
};

// Free functions taking a stored axis id first.
template <typename T, typename U>
class CConvertCommandDataWithIdReturnsValue : public CConvertCommandDataT<T, U>
{
public:
    using ToInternalFunction = std::function<U(CId, T)>;
    using ToUserFunction = std::function<T(CId, U)>;
    using ScaleFunction = std::function<double(CId)>;
    CConvertCommandDataWithIdReturnsValue(CId id, ToInternalFunction to_internal, ToUserFunction to_user,
                                          ScaleFunction scale = nullptr)
        : m_id(id), m_to_internal(std::move(to_internal)), m_to_user(std::move(to_user)), m_scale(std::move(scale))
    {
    }
    EStatus ToInternal(T user, U* internal) override
    {
        *internal = m_to_internal(m_id, user);
        return STATUS_SUCCESS;
    }
    EStatus ToUser(U internal, T* user) override
    {
        *user = m_to_user(m_id, internal);
        return STATUS_SUCCESS;
    }
    EStatus GetScaleFactor(double* factor) override
    {
        if (!m_scale) {
            return CmdStatus::UnknownFault;
        }
        *factor = m_scale(m_id);
        return STATUS_SUCCESS;
    }
    CId GetId() const { return m_id; }

private:
    CId m_id;
    ToInternalFunction m_to_internal;
    ToUserFunction m_to_user;
    ScaleFunction m_scale;
};

// Free functions of the unit conversions: (value, result location, the axis'
// CUnits) returning a status; the scale factor likewise. This is the one place
// their shape is declared.
template <typename T, typename U>
struct CUnitsConversion
{
    using ToInternalFunction = EStatus (*)(T user, U* internal, const CUnits& units);
    using ToUserFunction = EStatus (*)(U internal, T* user, const CUnits& units);
    using ScaleFunction = EStatus (*)(double* scale, const CUnits& units);
};

template <typename T, typename U>
class CConvertCommandDataUnitsReturnsEStatus : public CConvertCommandDataT<T, U>
{
public:
    using ToInternalFunction = typename CUnitsConversion<T, U>::ToInternalFunction;
    using ToUserFunction = typename CUnitsConversion<T, U>::ToUserFunction;
    using ScaleFunction = typename CUnitsConversion<T, U>::ScaleFunction;
    CConvertCommandDataUnitsReturnsEStatus(const CUnits* units, ToInternalFunction to_internal, ToUserFunction to_user,
                                           ScaleFunction scale = nullptr)
        : m_units(units), m_to_internal(to_internal), m_to_user(to_user), m_scale(scale)
    {
        VRX_ASSERT_AT(units != nullptr && to_internal != nullptr && to_user != nullptr,
                      "base/include/CConvertCommandData", __LINE__);
    }
    EStatus ToInternal(T user, U* internal) override { return m_to_internal(user, internal, *m_units); }
    EStatus ToUser(U internal, T* user) override { return m_to_user(internal, user, *m_units); }
    EStatus GetScaleFactor(double* factor) override
    {
        if (m_scale == nullptr) {
            return CmdStatus::UnknownFault;
        }
        return m_scale(factor, *m_units);
    }
    const CUnits* GetUnits() const { return m_units; }

private:
    const CUnits* m_units;
    ToInternalFunction m_to_internal;
    ToUserFunction m_to_user;
    ScaleFunction m_scale;
};
