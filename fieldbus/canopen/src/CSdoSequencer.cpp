#include "CSdoSequencer.h"

CSdoSequencer::CSdoSequencer(CCanOpenStack& stack, CPdoHandler& pdo_handler, CHwInterface& hw)
    : m_stack(stack), m_pdo_handler(pdo_handler), m_hw(hw)
{
}
