#include "agent/app/allocation_failure.h"

#include <cstring>

#include "framework/core/win_app.h"
#include "platform/include/message_box.h"

void ShowAllocationFailure(const std::bad_alloc& failure) {
    // A fixed buffer: with the memory gone, the text must reach the box without allocating.
    char text[kAllocationFailureTextLimit + 1] = {};
    std::strncpy(text, failure.what(), kAllocationFailureTextLimit);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}
