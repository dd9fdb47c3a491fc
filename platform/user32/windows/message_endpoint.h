// How window messages cross between processes of the machine: each process that owns a
// top-level window, or waits for an answer from one, receives on an endpoint of its own (a Unix
// datagram socket among the machine's sockets, machine_sockets.h), served by a receiver thread
// that hands each message to the queue of the thread that owns the window.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/include/wintypes.h"

namespace nrv {

// Failed: the machine's tables could not be read; the last error says why.
enum class Delivery { Done, Gone, TimedOut, Failed };

// This process's endpoint; the first call opens it and starts the receiver.
std::string LocalEndpoint();

// How long a post waits for room in a peer's queue before the peer counts as hung.
constexpr std::chrono::milliseconds kPostTimeout{250};

// Posts a message to a window of the process at `endpoint`. Gone: the process has ended;
// TimedOut: its queue stayed full (a hung process) for `patience`.
Delivery PostToProcess(const std::string& endpoint, HWND hwnd, UINT message, WPARAM wParam,
                       LPARAM lParam, std::chrono::milliseconds patience = kPostTimeout);
// Sends and waits for the answer at most CrossProcessSendTimeoutMs() of real time, handling the
// messages sent to the calling thread meanwhile.
Delivery SendToProcess(const std::string& endpoint, HWND hwnd, UINT message, WPARAM wParam,
                       LPARAM lParam, LRESULT* result);

// The bytes of a post as they travel to an endpoint (the tests forge them as another user).
std::string PostDatagram(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Real milliseconds a send to another process waits: NRV_SEND_TIMEOUT_MS, else 5000.
DWORD CrossProcessSendTimeoutMs();

// The window system's side (user_messages.cpp): what the receiver does with what arrives.
void DeliverPostFromProcess(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void DeliverSendFromProcess(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                            std::function<void(LRESULT)> reply);

}  // namespace nrv
