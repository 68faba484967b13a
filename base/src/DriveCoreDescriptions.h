// The enumeration description tables of three keywords of the drive core and
// its service channel. They are built once at program start and live until
// the program ends; each drive core's keywords only refer to them.
#pragma once

#include "EnumDescription.h"

namespace DriveCoreDescriptions {

// "L1 Cache Metric Options" of PERF.L1CACHEMETRIC: performance-monitor event
// numbers of the processor.
extern const EnumDescription L1_CACHE_METRIC_OPTIONS;
// "Interface Description" of IP.DEFAULTINTERFACE.
extern const EnumDescription INTERFACE_DESCRIPTION;
// "Protocol Description" of IP.PROTOCOL.
extern const EnumDescription PROTOCOL_DESCRIPTION;

}  // namespace DriveCoreDescriptions
