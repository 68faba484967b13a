// Observer list of an axis: each observer is a callable taking the notified
// value and the axis id, called in registration order.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "CId.h"

template <typename TEnum, typename TValue = TEnum>
class CNotifierAxisEnum
{
public:
    using Function = std::function<void(TValue, CId)>;

    CNotifierAxisEnum() = default;
    virtual ~CNotifierAxisEnum() = default;
    CNotifierAxisEnum(const CNotifierAxisEnum&) = delete;
    CNotifierAxisEnum& operator=(const CNotifierAxisEnum&) = delete;

    // Subscribes a member function of the owner taking (value, axis id).
    template <typename TOwner, typename TMethod>
    void RegisterNotification(TOwner* owner, TMethod method)
    {
        m_observers.emplace_back([owner, method](TValue value, CId axis) { (owner->*method)(value, axis); });
    }
    void RegisterNotification(Function function) { m_observers.push_back(std::move(function)); }

    // Calls every observer in registration order; an empty callable is a
    // broken invariant (std::bad_function_call).
    void Notify(TValue value, CId axis)
    {
        for (auto& observer : m_observers) {
            observer(value, axis);
        }
    }

    std::size_t GetCount() const { return m_observers.size(); }

private:
    std::vector<Function> m_observers;
};
