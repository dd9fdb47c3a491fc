// DMIAPI32.DLL: the DMI service layer's management interface library. DmiInvoke hands a command
// block to the machine's service layer and returns at once; the answer arrives later, on a thread
// of the library's own, which writes it into the caller's answer buffer and block and then calls
// the manager's response callback. The library's last FreeLibrary (its detach) ends those threads
// first, so nothing is written into the caller's memory once FreeLibrary has returned; the next
// load starts with no answer in flight and no manager known.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "peers/dmi/model/dmi_wire.h"
#include "peers/dmi/servicelayer/service_layer_answers.h"
#include "platform/include/modules.h"
#include "platform/include/nrv/machine_dll.h"
#include "platform/include/nrv/version_resource.h"
#include "platform/include/wintypes.h"

NRV_VERSION_RESOURCE(R"({"Translation": [[1033, 1252]],
  "StringFileInfo": {"040904E4": {
    "CompanyName": "Desktop Management Task Force", "FileDescription": "DMI management interface",
    "FileVersion": "1.10", "InternalName": "DMIAPI32", "OriginalFilename": "DMIAPI32.DLL",
    "ProductName": "Win32 DMI Service Layer", "ProductVersion": "1.10"}}})");

using namespace nrvpeer::dmi;

namespace {

using ResponseCallback = void(WINAPI*)(void* block);

// How long the service layer may take to take a command (its answer may take much longer).
constexpr int kAcceptTimeoutMs = 5000;

// Address fields are pointer-sized: the answer buffer's at 32, the callback's at 64 of the
// registration block.
void* AddressAt(const std::uint8_t* block, std::size_t offset) {
    void* address;
    std::memcpy(&address, block + offset, sizeof address);
    return address;
}

// The answers in flight, and the callbacks of the managers the service layer registered.
class Answers {
public:
    ~Answers() { EndAll(); }  // the process's end with the library still loaded

    // A new load: nothing in flight, no manager registered.
    void Begin() {
        std::lock_guard guard(lock_);
        ending_ = false;
        finished_.clear();
        callbacks_.clear();
    }

    // Wakes every thread that still waits for an answer and waits until each has ended.
    void EndAll() {
        std::vector<std::thread> threads;
        {
            std::lock_guard guard(lock_);
            ending_ = true;
            for (int fd : sockets_) shutdown(fd, SHUT_RDWR);
            threads.swap(threads_);
        }
        for (auto& t : threads) {
            if (t.joinable()) t.join();
        }
    }

    void Track(int fd, std::uint8_t* block, std::size_t blockLength) {
        std::lock_guard guard(lock_);
        JoinFinished();
        sockets_.push_back(fd);
        threads_.emplace_back([this, fd, block, blockLength] { Deliver(fd, block, blockLength); });
    }

private:
    void Deliver(int fd, std::uint8_t* block, std::size_t blockLength) {
        std::uint32_t status = 0;
        std::vector<std::uint8_t> body;
        bool answered = ReadFrame(fd, status, body);
        ResponseCallback callback = nullptr;
        {
            std::lock_guard guard(lock_);
            if (answered && !ending_ && status == kDmiOk)
                callback = WriteAnswer(block, blockLength, body);
        }
        Forget(fd);
        if (callback) callback(block);
    }

    // Writes the answer into the caller's block and buffer; the callback to call, if any.
    ResponseCallback WriteAnswer(std::uint8_t* block, std::size_t blockLength,
                                 const std::vector<std::uint8_t>& body) {
        if (body.size() < 4) return nullptr;
        std::uint32_t words = WordAt(body.data(), 0);
        std::size_t at = 4;
        if (words > 16 || body.size() < at + words * 8) return nullptr;
        for (std::uint32_t i = 0; i < words; ++i, at += 8) {
            std::uint32_t offset = WordAt(body.data(), at);
            // Only the words a service layer sets, and never the addresses.
            if (offset < kBlockComponentCount || offset + 4 > blockLength) continue;
            std::uint32_t value = WordAt(body.data(), at + 4);
            std::memcpy(block + offset, &value, 4);
        }
        auto* buffer = static_cast<std::uint8_t*>(AddressAt(block, kBlockAnswerAddress));
        std::uint32_t room;
        std::memcpy(&room, block + kBlockAnswerLength, 4);
        std::size_t size = std::min<std::size_t>(body.size() - at, room);
        if (buffer && size > 0) std::memcpy(buffer, body.data() + at, size);
        std::uint32_t command, handle;
        std::memcpy(&command, block + kBlockCommand, 4);
        std::memcpy(&handle, block + kBlockHandle, 4);
        if (command == kDmiRegisterCommand) {
            if (body.size() - at < 12) return nullptr;
            auto callback = reinterpret_cast<ResponseCallback>(AddressAt(block, kBlockCallback));
            callbacks_[WordAt(body.data(), at + 8)] = callback;
            return callback;
        }
        auto it = callbacks_.find(handle);
        return it == callbacks_.end() ? nullptr : it->second;
    }

    void Forget(int fd) {
        std::lock_guard guard(lock_);
        for (auto it = sockets_.begin(); it != sockets_.end(); ++it) {
            if (*it == fd) {
                sockets_.erase(it);
                break;
            }
        }
        close(fd);
        finished_.push_back(std::this_thread::get_id());
    }

    // Threads whose answer is delivered, so that a long-lived manager does not collect them.
    void JoinFinished() {
        for (auto id : finished_) {
            for (auto it = threads_.begin(); it != threads_.end(); ++it) {
                if (it->get_id() == id) {
                    it->join();  // it has left Forget: only its return is left
                    threads_.erase(it);
                    break;
                }
            }
        }
        finished_.clear();
    }

    std::mutex lock_;
    bool ending_ = false;
    std::vector<std::thread> threads_;
    std::vector<int> sockets_;
    std::vector<std::thread::id> finished_;
    std::map<std::uint32_t, ResponseCallback> callbacks_;
};

Answers g_answers;

bool AwaitAcceptance(int fd, std::uint32_t& status) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, kAcceptTimeoutMs) != 1) return false;
    std::vector<std::uint8_t> body;
    return ReadFrame(fd, status, body);
}

}  // namespace

NRV_DLL_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_answers.Begin();
    if (reason == DLL_PROCESS_DETACH) g_answers.EndAll();
    return TRUE;
}

// Hands one command block to the service layer. 0 when the layer took it: its answer follows
// through the response callback. The block and its answer buffer must stay valid until then, or
// until the library is freed.
NRV_DLL_EXPORT DWORD WINAPI DmiInvoke(void* commandBlock) {
    if (commandBlock == nullptr) return kDmiBadCommand;
    auto* block = static_cast<std::uint8_t*>(commandBlock);
    std::uint32_t length;
    std::memcpy(&length, block + kBlockLength, 4);
    if (length != kRegisterBlockLength && length != kListBlockLength) return kDmiBadCommand;
    int fd = ConnectToServiceLayer();
    if (fd < 0) return kDmiNoServiceLayer;
    std::vector<std::uint8_t> request(block, block + length);
    std::uint32_t status = kDmiNoServiceLayer;
    if (!WriteFrame(fd, static_cast<std::uint32_t>(DmiOp::Invoke), request) ||
        !AwaitAcceptance(fd, status) || status != kDmiOk) {
        close(fd);
        return status == kDmiOk ? kDmiNoServiceLayer : status;
    }
    g_answers.Track(fd, block, length);
    return kDmiOk;
}
