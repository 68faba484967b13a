// The three keywords that look at one object of the dictionary the way an
// SDO upload would: CANOPEN.SDOINDEX and CANOPEN.SDOSUBINDEX select it,
// CANOPEN.SDOVALUE reads it. The local SDO read they rely on belongs to the
// protocol core, which is not here yet: until then every request answers
// 1 "Unknown Fault!". They run on service_thread; only users above the base
// access level reach them.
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
