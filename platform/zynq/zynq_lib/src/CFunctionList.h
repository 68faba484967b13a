// A list of periodic functions, run from the head. A function added last runs
// first; the list owns its function objects.
#pragma once

#include <memory>

class CFunctionList
{
public:
    class CFunctionBase
    {
    public:
        virtual ~CFunctionBase() = default;
        virtual void Call() = 0;
        // The object the function is bound to.
        virtual const void* GetObject() const = 0;
    };

    CFunctionList() = default;
    virtual ~CFunctionList();
    CFunctionList(const CFunctionList&) = delete;
    CFunctionList& operator=(const CFunctionList&) = delete;

    // Takes ownership and puts the function at the head of the list.
    void Add(std::unique_ptr<CFunctionBase> function);
    // Calls every function, from the head.
    void CallAll();
    // Visits every function in run order without calling it.
    template <typename Visitor>
    void ForEach(Visitor&& visit) const
    {
        for (const Node* node = m_head.get(); node != nullptr; node = node->next.get()) {
            visit(*node->function);
        }
    }

private:
    struct Node
    {
        std::unique_ptr<CFunctionBase> function;
        std::unique_ptr<Node> next;
    };
    std::unique_ptr<Node> m_head;
};

// A periodic function bound to one member function of an object.
template <typename T>
class CFunction : public CFunctionList::CFunctionBase
{
public:
    using Member = void (T::*)();
    CFunction(T& object, Member member) : m_object(object), m_member(member) {}
    void Call() override { (m_object.*m_member)(); }
    const void* GetObject() const override { return &m_object; }
    bool Binds(const T& object, Member member) const { return &m_object == &object && m_member == member; }

private:
    T& m_object;
    Member m_member;
};
