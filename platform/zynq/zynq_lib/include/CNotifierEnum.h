// Observer list whose observers are callables taking the notified value,
// called in attach order. The owner's destructor drops its observers.
#pragma once

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

template <typename TEnum>
class CNotifierEnum
{
public:
    using Function = std::function<void(TEnum)>;

    CNotifierEnum() = default;
    virtual ~CNotifierEnum() = default;
    CNotifierEnum(const CNotifierEnum&) = delete;
    CNotifierEnum& operator=(const CNotifierEnum&) = delete;

    // Attaches a member function of the owner taking the value.
    template <typename TOwner, typename TMethod>
    void RegisterNotification(TOwner* owner, TMethod method)
    {
        m_observers.emplace_back([owner, method](TEnum value) { (owner->*method)(value); });
    }
    void RegisterNotification(Function function) { m_observers.push_back(std::move(function)); }

    void Notify(TEnum value)
    {
        for (auto& observer : m_observers) {
            observer(value);
        }
    }

    std::size_t GetObserverCount() const { return m_observers.size(); }

private:
    std::vector<Function> m_observers;
};
