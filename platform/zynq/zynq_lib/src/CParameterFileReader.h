// Checks a binary parameter file (size, version, end byte, Fletcher-16
// checksum) and hands each of its records to a callback. Files are read in
// chunks; a file image that is already in memory or the description area of an
// FPGA module window is parsed in place.
#pragma once

#include <cstdint>
#include <limits>

#include "EStatus.h"

class IFile;
class CFpgaModule;

class CParameterFileReader
{
public:
    // Size of the description area at the start of an FPGA module window.
    static constexpr std::uint32_t DEVICE_AREA_SIZE = 1024;

    // Receives the records of a file. The name and value pointers are valid
    // only during the call. A non-zero status does not stop the reading; the
    // last one becomes the result of the read. Runs on the reading thread.
    class CCallbackBase
    {
    public:
        virtual ~CCallbackBase() = default;
        virtual EStatus OnParameter(const char* name, std::uint8_t type, std::uint32_t length,
                                    const std::uint8_t* value) = 0;
    };

    // Forwards every record to a member function of one object. A member that
    // takes 16-bit lengths refuses a longer record with 1 instead of seeing a
    // cut length.
    template <typename T, typename Length = std::uint32_t>
    class CCallback : public CCallbackBase
    {
    public:
        using Method = EStatus (T::*)(const char*, std::uint8_t, Length, const std::uint8_t*);
        CCallback(T& object, Method method) : m_object(object), m_method(method) {}
        EStatus OnParameter(const char* name, std::uint8_t type, std::uint32_t length,
                            const std::uint8_t* value) override
        {
            if (length > std::numeric_limits<Length>::max()) {
                return CmdStatus::UnknownFault;
            }
            return (m_object.*m_method)(name, type, static_cast<Length>(length), value);
        }

    private:
        T& m_object;
        Method m_method;
    };

    explicit CParameterFileReader(std::uint32_t chunk_size = 256);

    // Validates the file, then hands every record to the callback. wide_lengths
    // selects 32-bit length fields; expected_version is a version text or null.
    EStatus Read(IFile& file, CCallbackBase& callback, bool wide_lengths, const char* expected_version = nullptr);
    // The checks of Read without the parsing.
    EStatus Validate(IFile& file, const char* expected_version = nullptr);
    // Reads the description area of a module window, checks it and parses it.
    EStatus ReadFromDevice(CFpgaModule& window, CCallbackBase& callback);
    // Checks and parses a file held in memory (16-bit lengths).
    EStatus ParseBuffer(const std::uint8_t* buffer, std::uint32_t size, CCallbackBase& callback);

    std::uint32_t GetChunkSize() const { return m_chunk_size; }

private:
    EStatus OpenAndGetSize(IFile& file, std::uint32_t& size);
    EStatus ReadChunk(IFile& file, std::uint32_t offset, std::uint8_t* buffer, std::uint32_t count);

    std::uint32_t m_chunk_size;
};
