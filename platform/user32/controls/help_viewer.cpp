// The machine's help viewer: a window of the calling process, titled by its help file ("Ajuda do
// Alerta Local" for the agent's), with the contents on the left, the topic on the right and a
// button for each topic it links to. It runs on a thread of its own, so that a program whose
// thread does not pump messages (the help broker) still gets a working window; WinHelp hands it
// each request.
#include "platform/user32/controls/help_viewer.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/codepage.h"
#include "platform/base/guarded.h"
#include "platform/include/dialogs.h"
#include "platform/include/files.h"
#include "platform/include/handles.h"
#include "platform/include/sync_objects.h"
#include "platform/include/system_info.h"
#include "platform/include/threads.h"
#include "platform/include/winhelp.h"
#include "platform/user32/controls/system_classes.h"

namespace nrv {
namespace {

constexpr const char* kViewerClass = "NrvHelpViewer";
constexpr UINT kShowRequest = WM_APP + 1;  // lParam: a Request the viewer takes over
constexpr int kContents = 100, kText = 101, kTitle = 102, kContentsButton = 103;
// The link buttons have ids 200 to 207, a range of their own by which WM_COMMAND tells them from
// the fixed controls.
constexpr int kFirstLink = 200, kMaxLinks = 8;
constexpr int kWidth = 480, kHeight = 330;

// The links are context numbers as the file gives them, not indexes; Show resolves them with
// TopicOf each time it shows the topic.
struct Topic {
    int context = 0;
    std::string title, text;  // Windows-1252, the text's lines ending in "\r\n"
    std::vector<int> links;
};

struct HelpFile {
    std::string title = "Ajuda";
    std::vector<Topic> topics;
    std::string problem;  // why the file could not be read; empty when it was
};

// Made on the caller's thread and posted as a pointer, so it holds its own copy of the file name
// and outlives the ShowHelp call that made it.
struct Request {
    std::string file;
    UINT command;
    ULONG_PTR data;
};

// A help file's text as the program's search finds it: its own path, or a bare name in the
// system directory, then the Windows directory.
std::string ReadHelpText(const std::string& file, bool& found) {
    // A bare name is tried in the system directory, then as given, then in the Windows directory.
    // A name with a backslash or a colon is tried only as given.
    std::vector<std::string> candidates{file};
    if (file.find_first_of("\\:") == std::string::npos) {
        char dir[260] = {};
        if (GetSystemDirectory(dir, sizeof dir))
            candidates.insert(candidates.begin(), std::string(dir) + "\\" + file);
        if (GetWindowsDirectory(dir, sizeof dir))
            candidates.push_back(std::string(dir) + "\\" + file);
    }
    for (const std::string& path : candidates) {
        HANDLE h = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        // The first candidate that opens is the one used, whatever it holds; the later ones are
        // tried only when opening fails.
        if (h == INVALID_HANDLE_VALUE) continue;
        std::string text;
        char chunk[4096];
        DWORD read = 0;
        // The size is tested after each read: 256 full chunks of 4096 bytes reach the limit of
        // 1,048,576, and the chunk read after them is dropped.
        while (ReadFile(h, chunk, sizeof chunk, &read, nullptr) && read > 0 &&
               text.size() < (1u << 20))  // a help file is small; a huge one is not read whole
            text.append(chunk, read);
        CloseHandle(h);
        found = true;
        return text;
    }
    found = false;
    return "";
}

// Expects UTF-8 with bare "\n" line ends, since each "\n" gets a "\r" whatever stands before it.
std::string Lines(const std::string& utf8) {
    std::string text;
    for (char c : Utf8ToCp1252(utf8)) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

HelpFile LoadHelpFile(const std::string& file) {
    HelpFile help;
    bool found = false;
    // With exceptions turned off, bad JSON gives a discarded value that is not an object. The
    // empty text of a file not found ends the same way, so `found` has to be tested first for the
    // right message.
    auto json = nlohmann::json::parse(ReadHelpText(file, found), nullptr, false);
    if (!found) {
        help.problem = "O arquivo de ajuda " + file + " não foi encontrado.";
        return help;
    }
    // The object test comes first because looking up a key in an array or a number throws. In an
    // object without "topics" the lookup adds a null, which is not an array either.
    if (!json.is_object() || !json["topics"].is_array()) {
        help.problem = "O arquivo de ajuda " + file + " não é um arquivo de ajuda válido.";
        return help;
    }
    help.title = Utf8ToCp1252(json.value("title", "Ajuda"));
    for (const auto& t : json["topics"]) {
        // Skipped entries leave no gap, so an index into help.topics can differ from the entry's
        // place in the file.
        if (!t.is_object() || !t.contains("context")) continue;
        Topic topic;
        topic.context = t.value("context", 0);
        topic.title = Utf8ToCp1252(t.value("title", ""));
        topic.text = Lines(t.value("text", ""));
        for (const auto& link : t.value("links", nlohmann::json::array()))
            if (link.is_number_integer()) topic.links.push_back(link.get<int>());
        help.topics.push_back(std::move(topic));
    }
    return help;
}

// The viewer of this process: its thread's window, while it is open.
struct Viewer {
    HWND window = nullptr;
    HelpFile help;
    std::string file;
    int shown = -1;  // the topic shown, an index into help.topics
    // Owned by ViewerMain; the child controls only borrow it, so it is deleted after the message
    // loop, when the window is gone.
    HFONT font = nullptr;
};
// Points at the Viewer on ViewerMain's stack and is null on other threads, so Child, Show and
// TakeRequest may run only on the viewer's thread.
thread_local Viewer* t_viewer = nullptr;

// The open window as other threads find it, null when there is none. The object is never deleted,
// so a viewer thread still running at process exit does not find it destroyed.
Guarded<HWND>& ViewerWindow() {
    static auto* window = new Guarded<HWND>(nullptr);
    return *window;
}

// Needs t_viewer->window and the font to be set already. R gives edges, not a size: {8, 24, 150,
// 260} makes a control 142 wide and 236 high. The id travels in the menu parameter, as
// CreateWindowEx has it for child windows.
HWND Child(const char* cls, const char* text, DWORD style, int id, RECT r) {
    HWND child =
        CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                       r.bottom - r.top, t_viewer->window,
                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    SendMessage(child, WM_SETFONT, reinterpret_cast<WPARAM>(t_viewer->font), FALSE);
    return child;
}

// The first of several topics with the same context wins. Show takes the -1 of an unknown context
// as a request for its no-help message.
int TopicOf(const HelpFile& help, int context) {
    for (std::size_t i = 0; i < help.topics.size(); ++i)
        if (help.topics[i].context == context) return static_cast<int>(i);
    return -1;
}

void Show(int index) {
    Viewer& v = *t_viewer;
    // The old link buttons go first, because the new topic's buttons use the same ids and places.
    for (int i = 0; i < kMaxLinks; ++i)
        if (HWND link = GetDlgItem(v.window, kFirstLink + i)) DestroyWindow(link);
    // A file that failed to load has no topics, so even index 0 ends here and its problem is shown
    // instead of the general message.
    if (index < 0 || index >= static_cast<int>(v.help.topics.size())) {
        SetDlgItemText(v.window, kTitle, "");
        SetDlgItemText(
            v.window, kText,
            Lines(v.help.problem.empty() ? "Não há ajuda para este tópico." : v.help.problem)
                .c_str());
        return;
    }
    v.shown = index;
    const Topic& topic = v.help.topics[static_cast<std::size_t>(index)];
    SetDlgItemText(v.window, kTitle, topic.title.c_str());
    SetDlgItemText(v.window, kText, topic.text.c_str());
    // Setting the selection by message sends no LBN_SELCHANGE, so this does not call Show again.
    SendDlgItemMessage(v.window, kContents, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // "Veja também": one button per linked topic, two to a row.
    int shownLinks = 0;
    for (int context : topic.links) {
        int target = TopicOf(v.help, context);
        // A link to a topic the file lacks takes no place in the rows, and links past the eighth
        // button are left out.
        if (target < 0 || shownLinks == kMaxLinks) continue;
        // The third button (shownLinks 2) gets column 0 and row 1, so its corner is at 160, 217.
        // Eight buttons fill four rows, the last ending at 289.
        int col = shownLinks % 2, row = shownLinks / 2;
        Child("Button", v.help.topics[static_cast<std::size_t>(target)].title.c_str(),
              WS_TABSTOP | BS_PUSHBUTTON, kFirstLink + shownLinks,
              RECT{160 + col * 153, 192 + row * 25, 160 + col * 153 + 151, 192 + row * 25 + 22});
        // The button carries its topic's index, which holds until the topics are replaced;
        // TakeRequest then calls Show, which makes the buttons anew.
        SetWindowLongPtr(GetDlgItem(v.window, kFirstLink + shownLinks), GWLP_USERDATA, target);
        ++shownLinks;
    }
}

void TakeRequest(const Request& r) {
    Viewer& v = *t_viewer;
    if (r.command == HELP_QUIT) {
        DestroyWindow(v.window);
        return;
    }
    // A loaded file is not read again while requests keep naming it, so changes on disk do not
    // show; one that gave no topics is tried again at each request.
    if (r.file != v.file || v.help.topics.empty()) {
        v.file = r.file;
        v.help = LoadHelpFile(r.file);
        SetWindowText(v.window, v.help.title.c_str());
        // The list is made without LBS_SORT and filled in file order, so a position in it is also
        // an index into help.topics, as Show and the selection handler need.
        SendDlgItemMessage(v.window, kContents, LB_RESETCONTENT, 0, 0);
        for (const Topic& topic : v.help.topics)
            SendDlgItemMessage(v.window, kContents, LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(topic.title.c_str()));
    }
    // A context shows its topic; the contents (and a context the file lacks) the first one.
    int index = r.command == HELP_CONTEXT ? TopicOf(v.help, static_cast<int>(r.data)) : 0;
    Show(index);
    ShowWindow(v.window, SW_SHOWNORMAL);
    SetForegroundWindow(v.window);
}

LRESULT CALLBACK ViewerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case kShowRequest: {
            // Takes over the pointer ShowHelp released, so the request is freed on each way out,
            // even when no viewer is there to use it.
            std::unique_ptr<Request> request(reinterpret_cast<Request*>(lParam));
            if (t_viewer && request) TakeRequest(*request);
            return 0;
        }
        // A link button's target is read before Show is called, because Show destroys that very
        // button.
        case WM_COMMAND: {
            int id = LOWORD(wParam);
            if (id == kContents && HIWORD(wParam) == LBN_SELCHANGE)
                Show(static_cast<int>(SendDlgItemMessage(hwnd, kContents, LB_GETCURSEL, 0, 0)));
            else if (id == kContentsButton)
                Show(0);
            else if (id >= kFirstLink && id < kFirstLink + kMaxLinks)
                Show(static_cast<int>(
                    GetWindowLongPtr(reinterpret_cast<HWND>(lParam), GWLP_USERDATA)));
            else if (id == IDCANCEL)
                DestroyWindow(hwnd);
            return 0;
        }
        // The shared handle is cleared before the loop is told to end, so that the next ShowHelp
        // starts a new viewer instead of posting to this one.
        case WM_DESTROY:
            ViewerWindow().With([&](HWND& w) { return w = nullptr; });
            PostQuitMessage(0);
            return 0;
        // WM_CLOSE, which ShowHelp posts for HELP_QUIT, comes here too: DefWindowProc answers it
        // by destroying the window.
        default:
            return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Lives on OpenViewer's stack, so ViewerMain must not touch it once the event is set.
struct Start {
    HANDLE ready;
};

DWORD WINAPI ViewerMain(LPVOID parameter) {
    auto* start = static_cast<Start*>(parameter);
    Viewer viewer;
    t_viewer = &viewer;
    WNDCLASS wc{};
    wc.lpfnWndProc = ViewerProc;
    wc.lpszClassName = kViewerClass;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    // The class outlives a closed viewer, so a later one finds it registered already; the result
    // is ignored and the existing class serves.
    RegisterClass(&wc);
    LOGFONT lf{};
    // A negative height asks for characters 11 pixels high, not for a line cell of that height.
    lf.lfHeight = -11;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "MS Sans Serif");
    viewer.font = CreateFontIndirect(&lf);
    viewer.window =
        CreateWindowEx(0, kViewerClass, "Ajuda", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 60, 40,
                       kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    // The children are made here and not in WM_CREATE, because Child reads viewer.window, which is
    // set only once CreateWindowEx has returned.
    if (viewer.window) {
        Child("Static", Utf8ToCp1252("Tópicos:").c_str(), SS_LEFT, -1, RECT{8, 8, 150, 22});
        Child("ListBox", "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, kContents,
              RECT{8, 24, 150, 260});
        Child("Button", Utf8ToCp1252("&Conteúdo").c_str(), WS_TABSTOP | BS_PUSHBUTTON,
              kContentsButton, RECT{8, 266, 78, 290});
        Child("Button", "&Fechar", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, RECT{84, 266, 150, 290});
        Child("Static", "", SS_LEFT | SS_NOPREFIX, kTitle, RECT{160, 8, 464, 22});
        Child("Edit", "", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, kText,
              RECT{160, 24, 464, 172});
        Child("Static", Utf8ToCp1252("Veja também:").c_str(), SS_LEFT, -1,
              RECT{160, 176, 464, 190});
    }
    // The handle is published after the controls exist and before the event is set, so OpenViewer
    // reads the final value and no request reaches a half-built window.
    ViewerWindow().With([&](HWND& w) { return w = viewer.window; });
    SetEvent(start->ready);
    MSG msg{};
    while (viewer.window && GetMessage(&msg, nullptr, 0, 0) > 0) {
        // Handles Tab and the other dialog keys; Esc comes back as WM_COMMAND with IDCANCEL, the
        // id of the close button, and so closes the viewer.
        if (IsDialogMessage(viewer.window, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    DeleteObject(viewer.font);
    t_viewer = nullptr;
    return 0;
}

// The viewer's window, its thread started when there is none.
HWND OpenViewer() {
    // IsWindow guards against a handle whose window is gone, in which case a new thread is
    // started.
    if (HWND open = ViewerWindow().With([](HWND& w) { return w; }); open && IsWindow(open))
        return open;
    Start start{CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    HANDLE thread = CreateThread(nullptr, 0, ViewerMain, &start, 0, nullptr);
    if (!thread) {
        CloseHandle(start.ready);
        return nullptr;
    }
    WaitForSingleObject(start.ready, INFINITE);  // the thread sets it whether or not it made one
    CloseHandle(start.ready);
    // Closing the handle does not stop the thread; it runs until its window is destroyed.
    CloseHandle(thread);
    return ViewerWindow().With([](HWND& w) { return w; });
}

}  // namespace

// True means the request was posted, not that the topic or even the file was found, since the
// viewer works on it later on its own thread. HELP_QUIT succeeds even with no viewer open.
bool ShowHelp(const std::string& file, UINT command, ULONG_PTR data) {
    if (command == HELP_QUIT) {
        HWND open = ViewerWindow().With([](HWND& w) { return w; });
        if (open) PostMessage(open, WM_CLOSE, 0, 0);
        return true;
    }
    HWND viewer = OpenViewer();
    if (!viewer) return false;
    auto request = std::make_unique<Request>(Request{file, command, data});
    // When posting fails the unique_ptr still owns the request and frees it.
    if (!PostMessage(viewer, kShowRequest, 0, reinterpret_cast<LPARAM>(request.get())))
        return false;
    request.release();  // the viewer's now
    return true;
}

}  // namespace nrv
