// The single data observer a keyword may hold: told each newly written value
// (block models feed their cells this way).
#pragma once

#include <cstdint>
#include <functional>

#include "CIndex.h"
#include "CmdHndlDataTypes.h"

class CCommandDataObserver
{
public:
    virtual ~CCommandDataObserver() = default;
    // Adds a target (address and data-type code of a cell, an after-write
    // callback and its argument); the base ignores it.
    virtual void AddTarget(void* /*target*/, std::uint8_t /*code*/, std::function<void(void*)> /*callback*/,
                           void* /*argument*/)
    {
    }
    // The keyword's new value in the member of its data type, and the element index.
    virtual void OnDataWritten(UObjectData /*value*/, CIndex /*index*/) {}
    // The array behind the keyword moved or changed size; the base answers 1.
    virtual EStatus SetIndexRange(std::uint16_t /*first*/, std::uint16_t /*last*/, void* /*old_address*/,
                                  void* /*new_address*/)
    {
        return CmdStatus::UnknownFault;
    }
};
