#include "PowerBoardAccess.h"

#include "CFpgaModule.h"
#include "CFpgaRmmFake.h"
#include "CParameterFileWriter.h"
#include "Log.h"

namespace {

constexpr EStatus STATUS_UNSUPPORTED = 1;
constexpr const char* LOG_PATH = "platform/zynq/zynq_lib/src/CParameterFileWriter";

// Word accesses of the power board's register space through the link; the
// descriptions and images are read and written as words only, so the
// narrower and bit accesses are not offered.
class CPowerFpgaWindow : public CFpgaModule
{
public:
    explicit CPowerFpgaWindow(CFpgaRmmFake& link) : m_link(link) {}

    EStatus Read32(std::uint32_t offset, std::uint32_t& value) override { return m_link.Read(offset, value); }
    EStatus Read32FromIsr(std::uint32_t offset, std::uint32_t& value) override { return m_link.Read(offset, value); }
    EStatus Write32(std::uint32_t offset, std::uint32_t value) override { return m_link.Write(offset, value); }

    EStatus Read8(std::uint32_t, std::uint8_t&) override { return STATUS_UNSUPPORTED; }
    EStatus Read8To32(std::uint32_t, std::uint32_t&) override { return STATUS_UNSUPPORTED; }
    EStatus Write8(std::uint32_t, std::uint8_t) override { return STATUS_UNSUPPORTED; }
    EStatus Read16(std::uint32_t, std::uint16_t&) override { return STATUS_UNSUPPORTED; }
    EStatus Write16(std::uint32_t, std::uint16_t) override { return STATUS_UNSUPPORTED; }
    EStatus SetBits16(std::uint32_t, std::uint16_t) override { return STATUS_UNSUPPORTED; }
    EStatus Write16FromIsr(std::uint32_t, std::uint16_t) override { return STATUS_UNSUPPORTED; }
    EStatus Read16Alt(std::uint32_t, std::uint16_t&) override { return STATUS_UNSUPPORTED; }
    EStatus Write16Alt(std::uint32_t, std::uint16_t) override { return STATUS_UNSUPPORTED; }
    EStatus TestBits32(std::uint32_t, std::uint32_t, bool&) override { return STATUS_UNSUPPORTED; }
    EStatus SetBits32(std::uint32_t, std::uint32_t) override { return STATUS_UNSUPPORTED; }
    EStatus ClearBits32(std::uint32_t, std::uint32_t) override { return STATUS_UNSUPPORTED; }
    EStatus ModifyBits32(std::uint32_t, std::uint32_t, std::uint32_t) override { return STATUS_UNSUPPORTED; }
    EStatus Read64(std::uint32_t, std::uint64_t&) override { return STATUS_UNSUPPORTED; }
    EStatus Write64(std::uint32_t, std::uint64_t) override { return STATUS_UNSUPPORTED; }
    EStatus Write64Alt(std::uint32_t, std::uint64_t) override { return STATUS_UNSUPPORTED; }
    void Write8OrAssert(std::uint32_t, std::uint8_t) override {}
    void Write32OrAssert(std::uint32_t offset, std::uint32_t value) override { (void)m_link.Write(offset, value); }
    std::uint16_t Read16OrAssert(std::uint32_t) override { return 0; }
    std::uint32_t Read32OrAssert(std::uint32_t offset) override
    {
        std::uint32_t value = 0;
        (void)m_link.Read(offset, value);
        return value;
    }

private:
    CFpgaRmmFake& m_link;
};

}  // namespace

std::unique_ptr<CFpgaModule> MakePowerFpgaWindow(CFpgaRmmFake& remote_module_master)
{
    return std::make_unique<CPowerFpgaWindow>(remote_module_master);
}

EStatus WritePowerBoardFile(IPowerBoardFiles& files, const char* name, CParameterFileWriter& writer)
{
    const std::uint8_t end = CParameterFileWriter::END_BYTE;
    EStatus status = writer.AppendBytes(&end, 1);
    if (status == STATUS_SUCCESS) {
        status = writer.AppendChecksum();
    }
    if (status != STATUS_SUCCESS) {
        return status;
    }
    status = files.BeginFileAccess();
    if (status != STATUS_SUCCESS) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "Begin file access error: %d", static_cast<int>(status));
        return status;
    }
    status = files.WriteFile(name, writer.GetData(), writer.GetSize());
    if (status != STATUS_SUCCESS) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "File write error: %d", static_cast<int>(status));
    }
    const EStatus ended = files.EndFileAccess();
    if (ended != STATUS_SUCCESS) {
        VRX_LOG(LOG_PATH, Log::Thread, Log::Error, "End file access error: %d", static_cast<int>(ended));
    }
    return status != STATUS_SUCCESS ? status : ended;
}
