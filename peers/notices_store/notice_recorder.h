// What a peer DLL's export calls to record the call it was given. Recording must never harm the
// caller: a failure is reported on standard error once per module and the call goes on.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "peers/notices_store/notice.h"

namespace nrvpeer {

// Records a notice at the current machine time; `cp1252Text` (Windows-1252, as the caller gave
// it) is kept in UTF-8. Returns false when it could not be recorded. Never throws.
bool RecordNotice(const char* moduleName, NoticeChannel channel, std::uint32_t type,
                  std::uint64_t value, std::optional<std::string_view> cp1252Text) noexcept;

}  // namespace nrvpeer
