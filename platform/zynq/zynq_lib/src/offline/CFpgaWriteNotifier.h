// The fixed-capacity observer list of a simulated FPGA bank: every write of
// the firmware is handed, by value, to each attached observer in the order of
// attachment. The notifier owns its observers; notifying never allocates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

template <typename TRecord, std::size_t CAPACITY>
class CFpgaWriteNotifier
{
public:
    CFpgaWriteNotifier() = default;
    CFpgaWriteNotifier(const CFpgaWriteNotifier&) = delete;
    CFpgaWriteNotifier& operator=(const CFpgaWriteNotifier&) = delete;

    // Appends the member function of the target at the end of the list.
    // Refused (false, nothing changed) when the target is already attached or
    // the list is full.
    template <typename T>
    bool Attach(T& target, void (T::*handler)(TRecord))
    {
        if (handler == nullptr || m_count == CAPACITY || IsAttached(&target)) {
            return false;
        }
        m_observers[m_count] = std::make_unique<CMemberObserver<T>>(target, handler);
        ++m_count;
        return true;
    }

    // Removes the observer of the target (the order of the others stays);
    // false when it was not attached. Not during a notification.
    bool Detach(const void* target)
    {
        for (std::size_t i = 0; i < m_count; ++i) {
            if (m_observers[i]->Target() == target) {
                for (std::size_t j = i + 1; j < m_count; ++j) {
                    m_observers[j - 1] = std::move(m_observers[j]);
                }
                --m_count;
                m_observers[m_count].reset();
                return true;
            }
        }
        return false;
    }

    bool IsAttached(const void* target) const
    {
        for (std::size_t i = 0; i < m_count; ++i) {
            if (m_observers[i]->Target() == target) {
                return true;
            }
        }
        return false;
    }

    // Calls every observer, head first. An exception of an observer ends the
    // notification; the observers after it are not called.
    void Notify(TRecord record) const
    {
        for (std::size_t i = 0; i < m_count; ++i) {
            m_observers[i]->Update(record);
        }
    }

    std::size_t Count() const { return m_count; }
    static constexpr std::size_t Capacity() { return CAPACITY; }

private:
    class IObserver
    {
    public:
        virtual ~IObserver() = default;
        virtual void Update(TRecord record) = 0;
        virtual const void* Target() const = 0;
    };

    template <typename T>
    class CMemberObserver final : public IObserver
    {
    public:
        CMemberObserver(T& target, void (T::*handler)(TRecord)) : m_target(target), m_handler(handler) {}
        void Update(TRecord record) override { (m_target.*m_handler)(record); }
        const void* Target() const override { return &m_target; }

    private:
        T& m_target;
        void (T::*m_handler)(TRecord);
    };

    std::array<std::unique_ptr<IObserver>, CAPACITY> m_observers{};
    std::size_t m_count = 0;
};
