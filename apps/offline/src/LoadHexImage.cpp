#include "LoadHexImage.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "CFpgaModule.h"

namespace {

constexpr std::size_t IMAGE_SIZE = 1024;
constexpr std::uint8_t ERASED = 0xFF;

// Reads one token as std::stoi with base 16 does, reporting failures with the
// texts the program shows for them.
std::uint8_t ParseHexByte(const std::string& token)
{
    int value = 0;
    try {
        value = std::stoi(token, nullptr, 16);
    } catch (const std::invalid_argument&) {
        throw std::invalid_argument("invalid stoi argument");
    } catch (const std::out_of_range&) {
        throw std::out_of_range("stoi argument out of range");
    }
    return static_cast<std::uint8_t>(static_cast<unsigned>(value) & 0xFFu);
}

bool LoadHexImageIsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

EStatus LoadHexImage(CFpgaModule& window, std::string_view imageText)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(IMAGE_SIZE);
    std::size_t pos = 0;
    while (pos < imageText.size()) {
        if (LoadHexImageIsBlank(imageText[pos])) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < imageText.size() && !LoadHexImageIsBlank(imageText[end])) {
            ++end;
        }
        if (bytes.size() == IMAGE_SIZE) {
            throw std::length_error("hex image longer than 1024 bytes");
        }
        bytes.push_back(ParseHexByte(std::string(imageText.substr(pos, end - pos))));
        pos = end;
    }
    bytes.resize(IMAGE_SIZE, ERASED);

    for (std::size_t offset = 0; offset < IMAGE_SIZE; offset += 4) {
        std::uint32_t word = 0;
        std::memcpy(&word, bytes.data() + offset, sizeof(word));  // little-endian host
        const EStatus status = window.Write32(static_cast<std::uint32_t>(offset), word);
        if (status != STATUS_SUCCESS) {
            return status;
        }
    }
    return STATUS_SUCCESS;
}
