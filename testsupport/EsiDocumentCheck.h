// Independent checks of an EtherCAT slave information document: xmllint for
// well-formedness and esi_check.py (a standard-library reader written from
// the ESI element rules) for its content. The document goes to a temporary
// file; either tool missing makes the check report itself as skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct EsiDocumentCheck
{
    // The values the content check compares (left out: not compared).
    struct SExpected
    {
        std::optional<std::uint32_t> vendor;
        std::optional<std::uint32_t> product;
        std::optional<std::uint32_t> revision;
        std::optional<std::uint32_t> sm2;
        std::optional<std::uint32_t> sm3;
    };

    bool skipped = false;
    bool passed = false;
    // What the tools printed, for the failure message.
    std::string output;

    static EsiDocumentCheck Run(const std::string& document, const SExpected& expected = {});
};
