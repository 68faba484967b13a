// The reader of the gain-table block: its transition settings, its table and
// output keywords and the two zero-filled tables it works on.
#pragma once

#include "CParseBlock.h"

class CParseBlockFilter : public CParseBlock
{
public:
    static constexpr std::int32_t MIN_TABLE_LENGTH = 2;
    static constexpr std::int32_t MAX_TABLE_LENGTH = 65535;

    using CParseBlock::CParseBlock;

    EStatus ReadGainTable();
};
