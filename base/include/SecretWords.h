// The secrets of keyword lines (passwords, unlock words, a challenge's
// answer) as a log shows them: masked. A keyword names the words of its line
// that hold one (CCommand::SetSecretWords); the text that stands for a
// secret is the same wherever the drive logs one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CCommandList;

namespace SecretWords {

// What a log shows for a secret.
inline constexpr const char* MASK = "********";

// The words after the keyword are counted from 0, split at blanks as the
// interpreter splits a line: bit i stands for word i, bit 7 for word 7 and
// every word after it.
constexpr std::uint8_t Word(unsigned index)
{
    return static_cast<std::uint8_t>(1U << index);
}
// Word `first` and every word after it (the rest of the line).
constexpr std::uint8_t From(unsigned first)
{
    return static_cast<std::uint8_t>(0xFFU << first);
}

// The keyword line as a log may show it: each run of secret words of the
// keyword that `list` finds for the line's first word becomes MASK, with
// the blanks between them (a run that ends the line takes the blanks after
// it, which a password may end in). Where the next word would be secret,
// blanks that end the line are shown as MASK too. Any other line, and any
// line without a list, is shown as it is.
std::string Masked(const CCommandList* list, std::string_view line);

}  // namespace SecretWords
