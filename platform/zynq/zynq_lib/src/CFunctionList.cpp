#include "CFunctionList.h"

CFunctionList::~CFunctionList()
{
    // Unlink node by node so that a long list does not recurse.
    while (m_head != nullptr) {
        m_head = std::move(m_head->next);
    }
}

void CFunctionList::Add(std::unique_ptr<CFunctionBase> function)
{
    if (function == nullptr) {
        return;
    }
    auto node = std::make_unique<Node>();
    node->function = std::move(function);
    node->next = std::move(m_head);
    m_head = std::move(node);
}

void CFunctionList::CallAll()
{
    for (Node* node = m_head.get(); node != nullptr; node = node->next.get()) {
        node->function->Call();
    }
}
