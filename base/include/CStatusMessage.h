// The texts of the program-wide status codes. The table is built once while
// the drive core is constructed and is read from every thread afterwards.
#pragma once

#include <cstddef>

#include "EStatus.h"

class CStatusMessage
{
public:
    // Codes 0 to TABLE_SIZE - 1 have an entry; any higher code reads "Error".
    static constexpr std::size_t TABLE_SIZE = 381;

    // Fills every entry: first all with "Error", then each code's own text.
    static void BuildTable();

    // Stores the text of one code (a constant text that outlives the program's
    // use of it). Until the first build has finished, a code may receive its
    // own text only once.
    static void SetText(EStatus code, const char* text);

    // The text of a code; "Error" for codes without a text and above the table.
    static const char* GetText(EStatus code);
};
