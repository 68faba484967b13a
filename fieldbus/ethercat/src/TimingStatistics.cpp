#include "TimingStatistics.h"

#include <string>

#include "CDebugVariable.h"
#include "CEtherCat.h"

namespace EtherCat {

void RegisterTimingStatistics(TimingStatistics& record, const char* name)
{
    struct SField
    {
        const char* suffix;
        std::uint32_t* value;
    };
    const SField fields[] = {{"_min", &record.min},
                             {"_max", &record.max},
                             {"_count", &record.count},
                             {"_time_delta", &record.time_delta},
                             {"_start_time", &record.start_time},
                             {"_start_time_delta", &record.start_time_delta}};
    for (const SField& field : fields) {
        const std::string full = std::string(name) + field.suffix;
        CDebugVariable::Register(CEtherCat::CLASS_TEXT, full.c_str(), field.value, CDebugVariable::TYPE_U32);
    }
}

}  // namespace EtherCat
