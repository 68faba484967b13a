// A keyword object that stands for one memory cell: the recorder binds a
// channel to a memory address or a debug variable through one. It carries
// id 1, instance 1, the Recordable attribute, the cell's type code, its
// address and the text that named it.
#pragma once

#include <cstdint>
#include <string>

#include "CCommand.h"

class CCommandDataAddress : public CCommand
{
public:
    static constexpr std::uint16_t ID = 1;

    CCommandDataAddress() : CCommand(ID, nullptr, 1, ATT_RECORDABLE) { SetDataType(1); }

    void SetCell(std::uintptr_t address, std::uint8_t type, const std::string& name)
    {
        m_address = address;
        SetDataType(type);
        SetName(name.c_str());
    }
    std::uintptr_t GetAddress() const { return m_address; }

    // Reads the cell's value (operation Read and ReadInternal); anything else
    // is refused with status 3.
    EStatus Execute(CCommandRequest& request) override;

private:
    std::uintptr_t m_address = 0;
};
