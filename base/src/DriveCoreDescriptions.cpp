#include "DriveCoreDescriptions.h"

namespace DriveCoreDescriptions {

const EnumDescription L1_CACHE_METRIC_OPTIONS{
    "L1 Cache Metric Options",
    {
        {0, "None"},
        {1, "Instruction Cache Miss"},
        {3, "Data Cache Miss"},
        {4, "Data Cache Access"},
        {6, "Data Read"},
        {7, "Data Write"},
        {80, "Coherent Linefill Miss"},
        {81, "Coherent Linefill Hit"},
        {96, "Instruction Stall Cycles"},
        {97, "Data Stall Cycles"},
    }};

const EnumDescription INTERFACE_DESCRIPTION{
    "Interface Description",
    {
        {0, "Default to Service Interface"},
        {1, "Default to EoE"},
    }};

const EnumDescription PROTOCOL_DESCRIPTION{
    "Protocol Description",
    {
        {0, "Telnet Only"},
    }};

}  // namespace DriveCoreDescriptions
