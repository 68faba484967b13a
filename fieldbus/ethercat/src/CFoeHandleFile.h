// A file received over the EtherCAT file transfer (FoE): the handler gets
// its data, processes it when the last packet has arrived and keeps the
// error that goes back to the master when the download fails.
#pragma once

#include <cstdint>
#include <string>

namespace EtherCat {

class CFoeHandleFile
{
public:
    // FoE error codes of the file handlers.
    static constexpr std::uint32_t ERROR_INVALID_PARAMETER_FILE = 0x8004;
    static constexpr std::uint32_t ERROR_PROCESSING_FAILED = 0x800B;
    static constexpr std::uint32_t ERROR_INTERNAL_FILE = 0x800C;

    CFoeHandleFile() = default;
    virtual ~CFoeHandleFile() = default;
    CFoeHandleFile(const CFoeHandleFile&) = delete;
    CFoeHandleFile& operator=(const CFoeHandleFile&) = delete;

    // 0 when ready for data, 1 on error.
    virtual std::uint32_t Begin() = 0;
    // Appends received data; failures go into the error members.
    virtual void Write(const std::uint8_t* data, std::uint32_t length) = 0;
    // 0 when the file was processed, non-zero on error.
    virtual std::uint32_t Finish() = 0;
    virtual bool RestartRequested() = 0;
    virtual void Close() = 0;

    bool HasError() const { return m_error_pending != 0; }
    const std::string& GetErrorText() const { return m_error_text; }
    std::uint32_t GetErrorCode() const { return m_error_code; }
    void ClearError()
    {
        m_error_pending = 0;
        m_error_text.clear();
    }

protected:
    void SetError(const std::string& text, std::uint32_t code)
    {
        m_error_pending = 1;
        m_error_text = text;
        m_error_code = code;
    }

private:
    std::uint8_t m_error_pending = 0;
    std::string m_error_text;
    std::uint32_t m_error_code = 0;
};

}  // namespace EtherCat
