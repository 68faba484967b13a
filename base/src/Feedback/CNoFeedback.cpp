#include "Feedback/CNoFeedback.h"

static_assert(sizeof(CNoFeedback) <= CFeedback::DEVICE_STORAGE_SIZE, "a channel builds its device in its storage");
