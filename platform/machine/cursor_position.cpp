#include "platform/machine/cursor_position.h"

#include <atomic>
#include <cstdint>

#include "platform/machine/shared_record.h"

namespace nrv::cursor {
namespace {

// x in the high half, y in the low half, each as 32 bits; kUnmoved until the first move.
constexpr std::uint64_t kUnmoved = ~std::uint64_t{0};

constexpr std::uint32_t kCursorMagic = 0x43555253;  // "CURS"

struct CursorRecord {
    std::atomic<std::uint32_t> magic;
    std::atomic<std::uint64_t> position;
};

void MakeRecord(void* p) {
    auto* record = static_cast<CursorRecord*>(p);
    if (record->magic.load() == kCursorMagic) return;
    record->position = kUnmoved;
    record->magic = kCursorMagic;
}

SharedRecord<CursorRecord> g_cursor("cursor", MakeRecord);

}  // namespace

std::optional<POINT> Position() {
    std::uint64_t packed = g_cursor.Of(Machine::Current()).position.load();
    if (packed == kUnmoved) return std::nullopt;
    return POINT{static_cast<LONG>(static_cast<std::int32_t>(packed >> 32)),
                 static_cast<LONG>(static_cast<std::int32_t>(packed & 0xFFFFFFFFu))};
}

void MoveTo(POINT point) {
    std::uint64_t packed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(point.x)) << 32) |
                           static_cast<std::uint32_t>(point.y);
    g_cursor.Of(Machine::Current()).position = packed;
}

}  // namespace nrv::cursor
