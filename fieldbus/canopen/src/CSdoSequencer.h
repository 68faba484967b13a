// The state machine that completes SDO requests on the protocol core's own
// objects in the SDO background task. For now it is built with its
// references and holds the command handler the fieldbus gives it.
#pragma once

class CCanOpenStack;
class CCommandList;
class CHwInterface;
class CPdoHandler;

class CSdoSequencer
{
public:
    CSdoSequencer(CCanOpenStack& stack, CPdoHandler& pdo_handler, CHwInterface& hw);
    CSdoSequencer(const CSdoSequencer&) = delete;
    CSdoSequencer& operator=(const CSdoSequencer&) = delete;

    void SetCommandHandler(CCommandList& handler) { m_command_handler = &handler; }
    CCommandList* GetCommandHandler() const { return m_command_handler; }

private:
    CCanOpenStack& m_stack;
    CPdoHandler& m_pdo_handler;
    CHwInterface& m_hw;
    CCommandList* m_command_handler = nullptr;
};
