#include "CStatusMessage.h"

#include <cstring>

#include "AssertException.h"
#include "CmdStatus.h"

namespace {

constexpr const char* kError = "Error";

struct SCodeText
{
    EStatus code;
    const char* text;
};

// The texts of the status table, in rising order of the codes.
constexpr SCodeText CODE_TEXTS[] = {
#define VRX_STATUS_TEXT(code, name, text) {code, text},
    VRX_STATUS_CODES(VRX_STATUS_TEXT)
#undef VRX_STATUS_TEXT
};

const char* g_texts[CStatusMessage::TABLE_SIZE] = {};
bool g_sealed = false;

}  // namespace

void CStatusMessage::SetText(EStatus code, const char* text)
{
    if (code >= TABLE_SIZE) {
        return;
    }
    if (!g_sealed) {
        const char* current = g_texts[code];
        VRX_ASSERT_AT(current == nullptr || std::strcmp(current, kError) == 0, "CStatusMessage", 18);
    }
    g_texts[code] = text;
}

const char* CStatusMessage::GetText(EStatus code)
{
    if (code >= TABLE_SIZE || g_texts[code] == nullptr) {
        return kError;
    }
    return g_texts[code];
}

void CStatusMessage::BuildTable()
{
    for (std::size_t code = 0; code < TABLE_SIZE; ++code) {
        SetText(static_cast<EStatus>(code), kError);
    }
    for (const SCodeText& entry : CODE_TEXTS) {
        if (entry.text != nullptr) {
            SetText(entry.code, entry.text);
        }
    }
    g_sealed = true;
}
