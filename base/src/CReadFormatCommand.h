// DRV.READFORMAT: the number format (10 decimal, 16 hexadecimal) of the reply
// buffer of the channel that writes it. The last value set is shared by all
// channels; the format itself stays with each reply buffer.
#pragma once

#include <array>

#include "CCommand.h"

class CReadFormatCommand : public CCommand
{
public:
    static constexpr std::uint16_t ID = 221;

    CReadFormatCommand();
    EStatus Execute(CCommandRequest& request) override;

private:
    std::array<std::uint64_t, 2> m_values{10, 16};
    std::uint64_t m_current = 10;
};
