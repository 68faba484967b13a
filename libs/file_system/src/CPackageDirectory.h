// Index of a firmware package held in memory: members of a 384-byte text
// header ("#IT:" name, "#VER:" version, "#SIZE:" decimal size) followed by
// their bytes. Readers take a file from the package when one is indexed and
// from the flash file system otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "EStatus.h"
#include "CmdStatus.h"

class CPackageDirectory
{
public:
    static constexpr std::uint32_t HEADER_SIZE = 384;
    static constexpr std::uint32_t FIELD_SIZE = 128;
    static constexpr std::uint32_t IMAGE_HEADER = 4;
    static constexpr std::uint32_t VERSION_COPY_LIMIT = 64;
    static constexpr EStatus STATUS_NOT_FOUND = CmdStatus::ObjectDoesNotExist;

    struct SMember
    {
        std::string name;
        std::string version;
        std::uint32_t size = 0;
        const std::uint8_t* data = nullptr;
    };

    // `image`: an unsigned 32-bit size (0 = no package) followed by that many
    // bytes; null means no package. The image must outlive the directory.
    explicit CPackageDirectory(const std::uint8_t* image = nullptr);
    virtual ~CPackageDirectory() = default;
    CPackageDirectory(const CPackageDirectory&) = delete;
    CPackageDirectory& operator=(const CPackageDirectory&) = delete;

    // Indexes the package; a malformed package is dropped as a whole.
    EStatus Scan();
    // The first member of that name (case-sensitive), or null.
    const SMember* Find(const char* name) const;
    // 1 without an indexed package, 282 for a missing member, else 0 with the
    // member's data and size and at most 64 characters of its version text
    // (NUL-terminated, `version` holds `version_size` bytes).
    EStatus GetFile(const char* name, char* version, std::size_t version_size, const std::uint8_t*& data,
                    std::uint32_t& size) const;

    // Drops the member list: no member is found any more. The drive core
    // forgets the index once its start-up has read from the package.
    void Forget() { m_members.clear(); }

    bool IsIndexed() const { return m_indexed_size != 0; }
    std::uint32_t GetIndexedSize() const { return m_indexed_size; }
    const std::vector<SMember>& Members() const { return m_members; }

private:
    EStatus Fail(std::uint32_t offset, EStatus status);

    const std::uint8_t* m_image;
    std::uint32_t m_indexed_size = 0;
    std::vector<SMember> m_members;
};
