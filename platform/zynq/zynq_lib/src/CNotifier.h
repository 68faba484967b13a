// Observer list of fixed capacity N: observers are kept in a node array inside
// the notifier, so attaching and notifying never allocate. The notifier owns
// its attached observers and deletes them when it is destroyed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

template <typename T, std::size_t N>
class CNotifier
{
public:
    class CObserver
    {
    public:
        virtual ~CObserver() = default;
        virtual void Update(T value) = 0;
        // The object whose member function the observer calls (null when it
        // calls none).
        virtual const void* GetTarget() const { return nullptr; }
    };

    // Calls one member function of its owner with the value.
    template <typename TOwner>
    class CCustomisedObserver : public CObserver
    {
    public:
        using Method = void (TOwner::*)(T);
        CCustomisedObserver(TOwner& owner, Method method) : m_owner(owner), m_method(method) {}
        void Update(T value) override { (m_owner.*m_method)(value); }
        const void* GetTarget() const override { return &m_owner; }

    private:
        TOwner& m_owner;
        Method m_method;
    };

    // Calls a general callable with the value.
    class CCustomisedObserverStdFunction : public CObserver
    {
    public:
        explicit CCustomisedObserverStdFunction(std::function<void(T)> function) : m_function(std::move(function)) {}
        void Update(T value) override { m_function(value); }

    private:
        std::function<void(T)> m_function;
    };

    CNotifier() { LinkAllFree(); }
    virtual ~CNotifier() { DeleteAllObservers(); }
    CNotifier(const CNotifier&) = delete;
    CNotifier& operator=(const CNotifier&) = delete;

    // Attaches the observer at the tail; the notifier then owns it. A full
    // notifier ignores the call and answers false (the observer stays the
    // caller's).
    bool AppendObserver(CObserver* observer)
    {
        if (m_count == N) {
            return false;
        }
        const std::uint16_t node = m_free;
        m_free = m_nodes[node].next;
        m_nodes[node] = {observer, m_tail, NONE};
        if (m_tail == NONE) {
            m_head = node;
        } else {
            m_nodes[m_tail].next = node;
        }
        m_tail = node;
        ++m_count;
        return true;
    }

    // As AppendObserver, but the observer is put at the head of the list.
    bool PrependObserver(CObserver* observer)
    {
        if (m_count == N) {
            return false;
        }
        const std::uint16_t node = m_free;
        m_free = m_nodes[node].next;
        m_nodes[node] = {observer, NONE, m_head};
        if (m_head == NONE) {
            m_tail = node;
        } else {
            m_nodes[m_head].previous = node;
        }
        m_head = node;
        ++m_count;
        return true;
    }

    // Detaches every entry of the observer (it is not deleted).
    void RemoveObserver(CObserver* observer)
    {
        std::uint16_t node = m_head;
        while (node != NONE) {
            const std::uint16_t next = m_nodes[node].next;
            if (m_nodes[node].observer == observer) {
                Unlink(node);
            }
            node = next;
        }
    }

    // Calls every attached observer with the value, in attach order.
    void Notify(T value)
    {
        std::uint16_t node = m_head;
        while (node != NONE) {
            const std::uint16_t next = m_nodes[node].next;
            m_nodes[node].observer->Update(value);
            node = next;
        }
    }

    // True when the observer is attached (for owners that attach only once).
    bool Contains(const CObserver* observer) const
    {
        for (std::uint16_t node = m_head; node != NONE; node = m_nodes[node].next) {
            if (m_nodes[node].observer == observer) {
                return true;
            }
        }
        return false;
    }

    // The first attached observer that calls a member function of the
    // target, or null.
    CObserver* FindObserverOf(const void* target) const
    {
        for (std::uint16_t node = m_head; node != NONE; node = m_nodes[node].next) {
            if (target != nullptr && m_nodes[node].observer->GetTarget() == target) {
                return m_nodes[node].observer;
            }
        }
        return nullptr;
    }

    std::size_t GetCount() const { return m_count; }
    static constexpr std::size_t GetCapacity() { return N; }

    // Deletes every attached observer (each once, also when attached twice)
    // and empties the list.
    void DeleteAllObservers()
    {
        for (std::uint16_t node = m_head; node != NONE; node = m_nodes[node].next) {
            CObserver* observer = m_nodes[node].observer;
            bool seen_before = false;
            for (std::uint16_t earlier = m_head; earlier != node; earlier = m_nodes[earlier].next) {
                seen_before = seen_before || m_nodes[earlier].observer == observer;
            }
            if (!seen_before) {
                delete observer;
            }
        }
        LinkAllFree();
    }

private:
    static_assert(N > 0 && N < 0xFFFF, "capacity out of range");
    static constexpr std::uint16_t NONE = 0xFFFF;

    struct SNode
    {
        CObserver* observer;
        std::uint16_t previous;
        std::uint16_t next;
    };

    void LinkAllFree()
    {
        for (std::size_t i = 0; i < N; ++i) {
            m_nodes[i] = {nullptr, NONE, static_cast<std::uint16_t>(i + 1 < N ? i + 1 : NONE)};
        }
        m_free = 0;
        m_head = NONE;
        m_tail = NONE;
        m_count = 0;
    }

    void Unlink(std::uint16_t node)
    {
        SNode& n = m_nodes[node];
        if (n.previous == NONE) {
            m_head = n.next;
        } else {
            m_nodes[n.previous].next = n.next;
        }
        if (n.next == NONE) {
            m_tail = n.previous;
        } else {
            m_nodes[n.next].previous = n.previous;
        }
        n = {nullptr, NONE, m_free};
        m_free = node;
        --m_count;
    }

    std::uint16_t m_free = 0;
    std::uint16_t m_head = NONE;
    std::uint16_t m_tail = NONE;
    std::size_t m_count = 0;
    std::array<SNode, N> m_nodes{};
};

// The process-wide list of 30 owned objects; the drive core's and the
// fieldbus's teardown empty it.
using CGlobalObjectList = CNotifier<bool, 30>;
CGlobalObjectList& GlobalObjectList();
// Deletes every object in the global list and empties it.
void ResetGlobalObjectList();
