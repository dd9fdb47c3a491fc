#include "platform/include/global_memory.h"

#include <map>
#include <memory>
#include <new>
#include <vector>

#include "platform/base/guarded.h"
#include "platform/include/handles.h"

namespace {

struct Block {
    std::vector<unsigned char> bytes;
    int locks = 0;
};

// Every live block by its handle, which is the block's own address: never reused while it lives.
nrv::Guarded<std::map<HGLOBAL, std::unique_ptr<Block>>>& Blocks() {
    static auto* blocks = new nrv::Guarded<std::map<HGLOBAL, std::unique_ptr<Block>>>;
    return *blocks;
}

// Runs `f` on the live block, or answers `bad` with ERROR_INVALID_HANDLE.
template <class R, class F>
R WithBlock(HGLOBAL hMem, R bad, F f) {
    return Blocks().With([&](std::map<HGLOBAL, std::unique_ptr<Block>>& blocks) -> R {
        auto it = blocks.find(hMem);
        if (it == blocks.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return bad;
        }
        return f(*it->second);
    });
}

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
    if (uFlags & ~(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto block = std::make_unique<Block>();
        block->bytes.assign(dwBytes ? dwBytes : 1, 0);  // always zeroed: nothing stale shows
        auto handle = reinterpret_cast<HGLOBAL>(block.get());
        Blocks().Lock()->emplace(handle, std::move(block));
        return handle;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

LPVOID GlobalLock(HGLOBAL hMem) {
    return WithBlock<LPVOID>(hMem, nullptr, [](Block& b) -> LPVOID {
        ++b.locks;
        return b.bytes.data();
    });
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    return WithBlock<BOOL>(hMem, FALSE, [](Block& b) -> BOOL {
        if (b.locks > 0) --b.locks;
        return b.locks > 0 ? TRUE : FALSE;
    });
}

SIZE_T GlobalSize(HGLOBAL hMem) {
    return WithBlock<SIZE_T>(hMem, 0, [](Block& b) -> SIZE_T { return b.bytes.size(); });
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    if (!hMem) return nullptr;
    std::unique_ptr<Block> gone;
    bool found = Blocks().With([&](std::map<HGLOBAL, std::unique_ptr<Block>>& blocks) {
        auto it = blocks.find(hMem);
        if (it == blocks.end()) return false;
        gone = std::move(it->second);
        blocks.erase(it);
        return true;
    });
    if (found) return nullptr;
    SetLastError(ERROR_INVALID_HANDLE);
    return hMem;
}
