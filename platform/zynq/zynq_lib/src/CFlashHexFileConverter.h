// Decodes one Intel HEX record line (":", length, address, type, data,
// checksum; hexadecimal digits of either case).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class CFlashHexFileConverter
{
public:
    static constexpr const char* SOURCE_PATH = "CFlashHexFileConverter";
    // The text after the type field is held in a buffer of this size.
    static constexpr std::size_t REST_BUFFER_SIZE = 512;

    static constexpr int DECODE_OK = 0;
    static constexpr int DECODE_BAD_CHECKSUM_DIGITS = -2;
    static constexpr int DECODE_BAD_CHECKSUM = -3;
    static constexpr int DECODE_BAD_FIELDS = -5;

    enum RecordType : std::uint8_t
    {
        Data = 0x00,
        EndOfFile = 0x01,
        ExtendedLinearAddress = 0x04,
        StartLinearAddress = 0x05
    };

    struct Record
    {
        std::uint8_t length = 0;
        std::uint16_t address = 0;
        std::uint8_t type = 0;
        std::uint8_t data[255] = {};
    };

    // 0 and the record; -5 when the fields do not parse (also for more than
    // 511 characters after the type), -2 when the checksum digits are not
    // hexadecimal, -3 when the checksum is wrong. The line may end in
    // white space (its line end).
    static int Decode(std::string_view line, Record& record);
};
