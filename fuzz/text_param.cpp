// Text parameter files (a listing as DRV.NVLIST prints it, the files that
// SD.LOADPARAM applies): the header check, then every line as a keyword
// command on a drive with all its keywords.
#include <cstddef>
#include <cstdint>

#include "CDriveCore.h"
#include "CFileParserBuffer.h"
#include "CProcessor.h"
#include "FuzzDrive.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)FuzzDrive::Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 16384) {
        return 0;
    }
    NvParameters::CFileParserBuffer parser;
    parser.Append(data, size);
    // As the SD card keywords do: the header check, then the lines after it.
    if (parser.CheckHeader() != 0) {
        return 0;
    }
    NvParameters::CProcessor processor(*FuzzDrive::Get().GetService());
    (void)processor.Process(parser);
    // Files the lines wrote go with this input, and so does the time to remove them.
    FuzzDrive::ClearSdCard();
    return 0;
}
