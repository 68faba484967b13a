// The fieldbus object of a board without a supported fieldbus: it keeps
// every default of the base and has no keywords.
#pragma once

#include "CFieldbus.h"

class CFieldbusNone : public CFieldbus
{
public:
    static constexpr const char* CLASS_TEXT = "CFieldbus";

    explicit CFieldbusNone(CHwInterface& hw) : CFieldbus(hw, FieldbusTypes::ANALOG, CLASS_TEXT) {}
    bool QueryAxisFlag(CId /*axis*/) override { return false; }
};
