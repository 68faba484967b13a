// Decimal text to number conversions of the hardware-description generator.
// They follow the standard string-to-number rules (leading blanks, a sign, the
// leading number; the rest is ignored) with the widths of the drive's tool
// chain, and throw std::invalid_argument / std::out_of_range with the texts
// "invalid stoi argument", "stoi argument out of range" and their kin.
#pragma once

#include <cstdint>
#include <string>

namespace EdsGenerator
{
std::int32_t Stoi(const std::string& text);    // 32-bit signed
std::uint32_t Stoul(const std::string& text);  // 32-bit unsigned
std::int64_t Stoll(const std::string& text);   // 64-bit signed
std::uint64_t Stoull(const std::string& text); // 64-bit unsigned
float Stof(const std::string& text);
double Stod(const std::string& text);
} // namespace EdsGenerator
