// A hardware-description set that prints instead of storing: each record
// offered to it (from a description file or an FPGA description block) is
// written to the reply as one line of name, type and value(s). HW.PRINTEDS
// lists a description through it.
#pragma once

#include <cstdint>

#include "CEdsParamsBase.h"

class CCharBuf;

class CPrintEDSParams : public CEdsParamsBase
{
public:
    explicit CPrintEDSParams(CCharBuf& reply) : m_reply(reply) {}

    // Prints one record; 3 for a text record whose texts do not fill the
    // byte count exactly (after printing its name and type).
    EStatus SetFromRecord(const char* name, std::uint8_t type, std::uint16_t byte_count,
                          const std::uint8_t* data) override;

    // The name of a type code in the listing ("Unknown" for other codes).
    static const char* TypeName(std::uint8_t type);

private:
    EStatus PrintTexts(const char* data, std::uint16_t byte_count);
    void PrintValue(std::uint8_t type, const std::uint8_t* data, std::uint16_t available);

    CCharBuf& m_reply;
};
