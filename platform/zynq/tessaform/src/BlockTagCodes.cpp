#include "BlockTagCodes.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct STagCode
{
    const char* tag;
    std::int16_t code;
};

// Codes 0 to 141; 72 is not used.
constexpr STagCode TAGS[] = {
    {"ABORT", 0}, {"ABS", 1}, {"ACOS", 2}, {"POSFB", 3}, {"AMP_ENABLE", 4}, {"ANALOG_INPUT", 5},
    {"ANALOG_OUTPUT", 6}, {"ASIN", 7}, {"ATAN", 8}, {"ATAN2", 9}, {"AUTO_NULL", 10}, {"BIQ", 11},
    {"BIQ_LOOKUP", 12}, {"BROL", 13}, {"CLEAR_POSITION", 14}, {"CLIP", 15}, {"CLIP2", 16}, {"TCPOS", 17},
    {"COMP", 18}, {"CONSTANT", 19}, {"COS", 20}, {"COUNTER", 21}, {"DEADBAND", 22}, {"DELAY", 23},
    {"DIFF", 24}, {"DIV", 25}, {"DTOF", 26}, {"DTOI", 27}, {"ESTOP", 28}, {"FEEDBACK", 29},
    {"FEEDBACK_VELOCITY", 30}, {"FTOD", 31}, {"GAIN", 32}, {"INTEGRATOR_R", 33}, {"INTERPOLATOR", 34},
    {"IO_INPUT", 35}, {"IO_OUTPUT", 36}, {"ITOD", 37}, {"LATCH", 38}, {"LOOKUP", 39}, {"LOOKUP2D", 40},
    {"MATRIXGAIN", 41}, {"MEMORY_USER", 42}, {"MEMOUT_USER", 43}, {"MODULO", 44}, {"MOTION_RESET", 45},
    {"MOTION_STATE", 46}, {"MOVE", 47}, {"MSWITCH", 48}, {"MULT", 49}, {"OBS", 50}, {"OUTPUT", 51},
    {"PID_R", 52}, {"PIV_R", 53}, {"POWER", 54}, {"PULSE", 55}, {"ROL", 56}, {"SELECTOR", 57},
    {"SIGN", 58}, {"SIN", 59}, {"STOP", 60}, {"SUM", 61}, {"SWITCH", 62}, {"TCACCEL", 63}, {"TCVEL", 64},
    {"MODEL_LIST", 65}, {"RATE_LIMITER", 66}, {"ACTSOURCE", 67}, {"ACTCONDITION", 68}, {"ACTTASK", 69},
    {"MODELVERSION", 70}, {"ACCDEC_LIMITER", 71}, {"VL.CMD", 73}, {"VL.FB", 74}, {"IL.FF", 75},
    {"VL.ERR", 76}, {"PL.ERR", 77}, {"PL.LOOPFB", 78}, {"PL.CMD", 79}, {"POSITION_RESET", 80},
    {"POSITION_INT_RESET", 81}, {"POSITION_MODE_SELECTOR", 82}, {"VELOCITY_INT_RESET", 83},
    {"TORQUE_MODE_SELECTOR", 84}, {"BODE_TORQUE", 85}, {"BODE_VELOCITY", 86}, {"PLINTOUT", 87},
    {"MTVCMD", 88}, {"SIMULATED_FEEDBACK", 89}, {"SIMULATED_FEEDBACK_S64", 90}, {"CURRENT_COMMAND", 91},
    {"MODELINFO", 92}, {"IS_CURRENT_SAT", 93}, {"IS_VELOCITY_SAT", 94}, {"ACCELERATION_RESET", 95},
    {"VL.OPENLOOPFBINTERNAL", 96}, {"VL.PIOUTINTERNAL", 97}, {"IL.PREBODEEXCITATION", 98}, {"VL.FF", 99},
    {"PL.PIOUTINTERNAL", 100}, {"CAPTURE_TIME", 101}, {"OBS_TYPE", 102}, {"AXIS_CURRENT_COMMAND", 103},
    {"POSFB_S64", 104}, {"TCPOS_S64", 105}, {"SUM_S64", 106}, {"DIFF_S64", 107}, {"LOWPASS_S64", 108},
    {"S64TOD", 109}, {"FEEDBACK_S64", 110}, {"DTOS64", 111}, {"PL.ERR_S64", 112}, {"PL.LOOPFB_S64", 113},
    {"PL.CMD_S64", 114}, {"CONSTANT_S64", 115}, {"IL.TFFF", 116}, {"VL.TFFF", 117}, {"PL.TFFF_S64", 118},
    {"LOOKUP_INT", 119}, {"IL.TFFF_OUTPUT", 120}, {"VL.TFFF_OUTPUT", 121}, {"PL.TFFF_OUTPUT_S64", 122},
    {"SWITCH_S64", 123}, {"TF_FBUS_IN", 124}, {"TF_FBUS_OUT", 125}, {"GAIN_S64", 126}, {"OUTPUT_D", 127},
    {"INTEGRATOR_S64", 128}, {"KEYWORDINPUT", 129}, {"KEYWORDINPUT_S64", 130}, {"PL.CMD_OFFSET_S64", 131},
    {"KEYWORDOUTPUT", 132}, {"KEYWORDOUTPUT_S64", 133}, {"FIELDBUSMAPPING", 134}, {"GAINTABLE", 135},
    {"ACCEL_DIFF", 136}, {"MOVINGAVG_S64", 137}, {"PL_FB_TFOFFSET_OUT_S64", 138},
    {"PL_FB_TFOFFSET_S64", 139}, {"VL_FB_TFOFFSET_OUT", 140}, {"VL_FB_TFOFFSET", 141},
};
static_assert(std::size(TAGS) == BlockTagCodes::TAG_COUNT);

// Filled and emptied at start-up and shutdown of the drive; the lock keeps a
// parser lookup from racing a loader that replaces the table.
std::mutex g_lock;
std::unordered_map<std::string, std::int16_t> g_codes;  // guarded by g_lock

}  // namespace

namespace BlockTagCodes {

void Fill()
{
    std::lock_guard lock(g_lock);
    if (!g_codes.empty()) {
        return;
    }
    for (const STagCode& entry : TAGS) {
        g_codes.emplace(entry.tag, entry.code);
    }
}

void Clear()
{
    std::lock_guard lock(g_lock);
    g_codes.clear();
}

bool IsFilled()
{
    std::lock_guard lock(g_lock);
    return !g_codes.empty();
}

std::size_t Size()
{
    std::lock_guard lock(g_lock);
    return g_codes.size();
}

bool Find(std::string_view tag, std::int16_t& code)
{
    std::lock_guard lock(g_lock);
    const auto found = g_codes.find(std::string(tag));
    if (found == g_codes.end()) {
        return false;
    }
    code = found->second;
    return true;
}

}  // namespace BlockTagCodes
