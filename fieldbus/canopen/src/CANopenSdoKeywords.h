// The three keywords that look at one object of the dictionary the way an
// SDO upload would: CANOPEN.SDOINDEX and CANOPEN.SDOSUBINDEX select it,
// CANOPEN.SDOVALUE reads it through a local SDO read and answers its value
// as text. They run on service_thread; only users above the base access
// level reach them.
#pragma once

#include "CCommand.h"

class CCanOpenStack;

class CANopenSdoValue : public CCommand
{
public:
    CANopenSdoValue(std::uint16_t id, const char* name, CCanOpenStack& stack);
    EStatus Execute(CCommandRequest& request) override;

private:
    CCanOpenStack& m_stack;
};

class CANopenSdoIndex : public CCommand
{
public:
    CANopenSdoIndex(std::uint16_t id, const char* name, CCanOpenStack& stack);
    EStatus Execute(CCommandRequest& request) override;

private:
    CCanOpenStack& m_stack;
};

class CANopenSdoSubIndex : public CCommand
{
public:
    CANopenSdoSubIndex(std::uint16_t id, const char* name, CCanOpenStack& stack);
    EStatus Execute(CCommandRequest& request) override;

private:
    CCanOpenStack& m_stack;
};
