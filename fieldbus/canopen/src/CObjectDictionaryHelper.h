// Helpers of the CANopen object dictionary. The identity part derives the
// 32-bit product code and the device name from the drive's model string, so
// that every place that shows them agrees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CObjectDictionaryHelper
{
public:
    static constexpr const char* SOURCE_PATH = "fieldbus/canopen/src/CObjectDictionaryHelper";

    // Family in bits 24-31, axis count in 20-23, drive letter in 16-19,
    // safety option in 8-11. A refused character is an assertion; a string
    // shorter than a position read is std::out_of_range.
    static std::uint32_t GetProductCode(const char* model, std::size_t length);
    // "VRX7T ", the axis text, "Power Supply" for the central supply, the
    // safety text.
    static std::string GetDeviceName(std::uint32_t product_code);
};
