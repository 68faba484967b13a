#include "CPackageDirectory.h"

#include <algorithm>
#include <cstring>

#include "Log.h"

namespace {

constexpr const char* PACKAGE_DIRECTORY_LOG_PATH = "CPackageDirectory";
constexpr std::uint32_t VER_OFFSET = 128;
constexpr std::uint32_t SIZE_OFFSET = 256;

unsigned AddressOf(const std::uint8_t* p)
{
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p));
}

// The text of a header field after its tag, never past the field's end.
std::string FieldText(const std::uint8_t* field, std::size_t tag_length)
{
    const char* text = reinterpret_cast<const char*>(field + tag_length);
    return std::string(text, strnlen(text, CPackageDirectory::FIELD_SIZE - tag_length));
}

// Unsigned decimal after leading blanks, up to the first non-digit, within
// the field; false without a digit or above 32 bits.
bool ParseSize(const std::uint8_t* text, std::size_t length, std::uint32_t& value)
{
    std::size_t i = 0;
    while (i < length && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    std::uint64_t result = 0;
    bool any = false;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        result = result * 10 + (text[i] - '0');
        if (result > 0xFFFFFFFFULL) {
            return false;
        }
        any = true;
    }
    value = static_cast<std::uint32_t>(result);
    return any;
}

}  // namespace

CPackageDirectory::CPackageDirectory(const std::uint8_t* image) : m_image(image) {}

EStatus CPackageDirectory::Fail(std::uint32_t offset, EStatus status)
{
    VRX_LOG_AT(51, PACKAGE_DIRECTORY_LOG_PATH, Log::Thread, Log::Error, "Can't read FWPackage! Failed at offset [0x%x]", offset);
    m_indexed_size = 0;
    return status;
}

EStatus CPackageDirectory::Scan()
{
    m_members.clear();
    m_indexed_size = 0;
    if (m_image == nullptr) {
        return 0;
    }
    std::uint32_t image_size = 0;
    std::memcpy(&image_size, m_image, sizeof(image_size));
    if (image_size <= HEADER_SIZE) {
        return 0;  // no package, or too short to hold a member: nothing indexed
    }
    m_indexed_size = image_size;
    const std::uint8_t* data = m_image + IMAGE_HEADER;
    std::uint64_t start = 0;
    for (;;) {
        const std::uint8_t* member = data + start;
        const auto offset = static_cast<std::uint32_t>(start + IMAGE_HEADER);
        if (std::memcmp(member, "#IT:", 4) != 0) {
            VRX_LOG_AT(127, PACKAGE_DIRECTORY_LOG_PATH, Log::Thread, Log::Info, "Bad IT line in Package [0x%x]", AddressOf(member));
            return Fail(offset, 1);
        }
        if (std::memcmp(member + VER_OFFSET, "#VER:", 5) != 0) {
            VRX_LOG_AT(137, PACKAGE_DIRECTORY_LOG_PATH, Log::Thread, Log::Info, "Bad VER line in Package [0x%x]",
                       AddressOf(member + VER_OFFSET));
            return Fail(offset, 1);
        }
        if (std::memcmp(member + SIZE_OFFSET, "#SIZE:", 6) != 0) {
            VRX_LOG_AT(145, PACKAGE_DIRECTORY_LOG_PATH, Log::Thread, Log::Info, "Bad SIZE line in Package [0x%x]",
                       AddressOf(member + SIZE_OFFSET));
            return Fail(offset, 1);
        }
        std::uint32_t size = 0;
        if (!ParseSize(member + SIZE_OFFSET + 6, FIELD_SIZE - 6, size)) {
            return Fail(offset, 3);
        }
        // A member must lie inside the image: a size that runs past the end
        // would make readers copy memory beyond the package.
        const std::uint64_t next = start + HEADER_SIZE + size;
        if (next > image_size) {
            return Fail(offset, 3);
        }
        m_members.push_back(
            SMember{FieldText(member, 4), FieldText(member + VER_OFFSET, 5), size, member + HEADER_SIZE});
        if (image_size - next <= HEADER_SIZE) {
            return 0;
        }
        start = next;
    }
}

const CPackageDirectory::SMember* CPackageDirectory::Find(const char* name) const
{
    if (name == nullptr) {
        return nullptr;
    }
    for (const auto& member : m_members) {
        if (member.name == name) {
            return &member;
        }
    }
    return nullptr;
}

EStatus CPackageDirectory::GetFile(const char* name, char* version, std::size_t version_size,
                                   const std::uint8_t*& data, std::uint32_t& size) const
{
    if (!IsIndexed()) {
        return CmdStatus::UnknownFault;
    }
    const SMember* member = Find(name);
    if (member == nullptr) {
        return STATUS_NOT_FOUND;
    }
    data = member->data;
    size = member->size;
    if (version != nullptr && version_size != 0) {
        const std::size_t n = std::min<std::size_t>({member->version.size(), VERSION_COPY_LIMIT, version_size - 1});
        std::memcpy(version, member->version.data(), n);
        version[n] = '\0';
    }
    return 0;
}
