// Menus: loaded from the program's resources or built item by item, and a pop-up menu tracked on
// the machine's desktop, chosen from by keyboard and mouse, dismissed, and seen by other threads
// as a window with its items.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/include/dialogs.h"
#include "platform/include/handles.h"
#include "platform/include/menus.h"
#include "platform/include/winuser_draw.h"
#include "platform/user32/remote/window_render.h"
#include "platform/user32/remote/window_requests.h"
#include "tests/platform/user32/window_test_support.h"
#include "tests/support/open_menu.h"
#include "tests/support/screenshot_check.h"
#include "tests/support/test_machine.h"

namespace {

using nrvtest::OpenMenuWindow;
using nrvtest::WindowLog;

constexpr UINT kDuring = WM_USER + 1;  // posted to the owner: runs `during` inside the menu loop

class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        WindowLog::Instance().Clear();
        WindowLog::Instance().handler = [this](HWND, UINT message, WPARAM, LPARAM, LRESULT&) {
            if (message != kDuring || !during) return false;
            during(OpenMenuWindow());
            return true;
        };
        bar = LoadMenu(nullptr, MAKEINTRESOURCE(300));
        ASSERT_TRUE(bar);
        file = GetSubMenu(bar, 0);
        ASSERT_TRUE(file);
    }
    void TearDown() override {
        DestroyMenu(bar);
        WindowLog::Instance().Clear();
    }

    void Post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        PostMessage(owner.hwnd(), message, wParam, lParam);
    }
    void PostKeys(std::initializer_list<UINT> keys) {
        for (UINT key : keys) Post(WM_KEYDOWN, key, 1);
    }
    void RunPosted() {
        MSG msg{};
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    // Runs the thread's loop until a command arrives. A press on the bar arrives as
    // WM_NCLBUTTONDOWN, whose default handling tracks the pop-up: `during` runs inside it.
    void PumpUntilCommand() {
        MSG msg{};
        while (WindowLog::Instance().Of(WM_COMMAND).empty()) {
            if (!GetMessage(&msg, nullptr, 0, 0)) break;
            if (msg.message == WM_NCLBUTTONDOWN) Post(kDuring);
            DispatchMessage(&msg);
        }
    }
    std::vector<WPARAM> Commands() {
        std::vector<WPARAM> commands;
        for (const auto& m : WindowLog::Instance().Of(WM_COMMAND))
            if (m.hwnd == owner.hwnd()) commands.push_back(m.wParam);
        return commands;
    }

    nrvtest::TestMachine machine;
    nrvtest::TestWindow owner{"owner", WS_OVERLAPPEDWINDOW};
    HMENU bar = nullptr;
    HMENU file = nullptr;
    std::function<void(HWND menu)> during;
};

TEST_F(Menus, ALoadedMenuHoldsItsPopUpsAndTheirItems) {
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));  // a pop-up has no command
    EXPECT_EQ(GetMenuItemCount(file), 6);
    const UINT ids[] = {301, 302, 0, 303, static_cast<UINT>(-1), 304};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(GetMenuItemID(file, i), ids[i]) << i;
    EXPECT_EQ(GetMenuItemID(file, 6), static_cast<UINT>(-1));
    EXPECT_EQ(GetSubMenu(file, 0), nullptr);
    HMENU recent = GetSubMenu(file, 4);
    ASSERT_TRUE(recent);
    EXPECT_EQ(GetMenuItemID(recent, 0), 310u);

    char text[32];
    EXPECT_EQ(GetMenuString(bar, 0, text, sizeof text, MF_BYPOSITION), 8);
    EXPECT_STREQ(text, "&Arquivo");
    // By command the search goes into the pop-ups; a short buffer gets what fits.
    EXPECT_EQ(GetMenuString(bar, 310, text, sizeof text, MF_BYCOMMAND), 6);
    EXPECT_STREQ(text, "um.txt");
    EXPECT_EQ(GetMenuString(bar, 301, text, 4, MF_BYCOMMAND), 3);
    EXPECT_STREQ(text, "&Ab");
    EXPECT_EQ(GetMenuString(bar, 999, text, sizeof text, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, "");

    // Destroying the bar destroys the pop-ups it holds.
    ASSERT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_FALSE(IsMenu(recent));
    EXPECT_FALSE(DestroyMenu(bar));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_EQ(GetMenuItemCount(bar), -1);
    bar = LoadMenu(nullptr, MAKEINTRESOURCE(300));  // for TearDown
}

TEST_F(Menus, MissingAndMalformedMenuResourcesLoadNothing) {
    EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(999)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // An item without its id, a mark that is not true or false, items that are not a list.
    for (int malformed : {301, 302, 303}) {
        EXPECT_EQ(LoadMenu(nullptr, MAKEINTRESOURCE(malformed)), nullptr) << malformed;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND)) << malformed;
    }
}

TEST_F(Menus, AMenuBuiltItemByItemOwnsItsPopUps) {
    HMENU menu = CreatePopupMenu();
    HMENU more = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(menu, MF_STRING, 10, "Um"));
    ASSERT_TRUE(AppendMenu(menu, MF_SEPARATOR, 0, nullptr));
    ASSERT_TRUE(AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(more), "Mais"));
    EXPECT_FALSE(AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), "Eu"));
    EXPECT_FALSE(AppendMenu(menu, MF_POPUP, 0x1234, "Nada"));
    EXPECT_FALSE(AppendMenu(reinterpret_cast<HMENU>(0x1234), MF_STRING, 1, "X"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_EQ(GetMenuItemCount(menu), 3);
    EXPECT_EQ(GetMenuItemID(menu, 0), 10u);
    EXPECT_EQ(GetMenuItemID(menu, 1), 0u);
    EXPECT_EQ(GetSubMenu(menu, 2), more);
    ASSERT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(IsMenu(more));
}

TEST_F(Menus, TheKeyboardMovesTheHighlightChoosesAndDismisses) {
    struct Case {
        std::initializer_list<UINT> keys;
        UINT chosen;
    } cases[] = {
        {{VK_DOWN, VK_RETURN}, 301},
        {{VK_UP, VK_RETURN}, 304},                      // up from nothing wraps to the last item
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 303},  // over the separator
        {{VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE}, 0},  // a grayed item cannot be chosen
        {{VK_RETURN, VK_ESCAPE}, 0},                    // nothing highlighted yet
        {{VK_ESCAPE}, 0},
    };
    for (const auto& c : cases) {
        PostKeys(c.keys);
        EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 100, 100, 0, owner.hwnd(), nullptr),
                  static_cast<BOOL>(c.chosen));
        EXPECT_EQ(OpenMenuWindow(), nullptr);
    }
    RunPosted();
    EXPECT_TRUE(Commands().empty());  // TPM_RETURNCMD posts no command
    // The keys went to the menu, none to the owner.
    EXPECT_TRUE(WindowLog::Instance().Of(WM_KEYDOWN).empty());
}

TEST_F(Menus, TheChosenCommandArrivesAtTheOwnerAsWmCommand) {
    PostKeys({VK_DOWN, VK_RETURN});
    EXPECT_TRUE(TrackPopupMenu(file, TPM_LEFTALIGN, 100, 100, 0, owner.hwnd(), nullptr));
    EXPECT_TRUE(Commands().empty());  // posted: it comes after the call
    RunPosted();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{301});
    // Dismissed, the call succeeds and nothing arrives.
    PostKeys({VK_ESCAPE});
    EXPECT_TRUE(TrackPopupMenu(file, TPM_LEFTALIGN, 100, 100, 0, owner.hwnd(), nullptr));
    RunPosted();
    EXPECT_EQ(Commands(), std::vector<WPARAM>{301});
    // The owner heard of the menu before it opened.
    auto init = WindowLog::Instance().Of(WM_INITMENUPOPUP);
    ASSERT_EQ(init.size(), 2u);
    EXPECT_EQ(init[0].wParam, reinterpret_cast<WPARAM>(file));
}

TEST_F(Menus, TheMouseChoosesAnItemAndAPressOutsideDismisses) {
    // A click on an item: the left button always, the right one with TPM_RIGHTBUTTON only.
    struct Case {
        UINT flags;
        UINT down, up;
        UINT chosen;
    } cases[] = {
        {0, WM_LBUTTONDOWN, WM_LBUTTONUP, 304},
        {TPM_RIGHTBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, 304},
        {0, WM_RBUTTONDOWN, WM_RBUTTONUP, 0},
    };
    for (const auto& c : cases) {
        during = [&](HWND menu) {
            ASSERT_TRUE(menu);
            auto tree = nrv::WindowTree(menu);
            ASSERT_TRUE(tree);
            const auto& sair = (*tree)["items"][5];
            ASSERT_EQ(sair["text"], "Sair");
            POINT middle{(sair["rect"][0].get<LONG>() + sair["rect"][2].get<LONG>()) / 2,
                         (sair["rect"][1].get<LONG>() + sair["rect"][3].get<LONG>()) / 2};
            ScreenToClient(menu, &middle);
            PostMessage(menu, c.down, 0, MAKELPARAM(middle.x, middle.y));
            PostMessage(menu, c.up, 0, MAKELPARAM(middle.x, middle.y));
            if (!c.chosen) PostMessage(menu, WM_KEYDOWN, VK_ESCAPE, 1);
        };
        Post(kDuring);
        EXPECT_EQ(TrackPopupMenu(file, c.flags | TPM_RETURNCMD, 100, 100, 0, owner.hwnd(), nullptr),
                  static_cast<BOOL>(c.chosen));
    }
    // A press on another window of the thread dismisses the menu and goes no further; so does
    // WM_CANCELMODE (a click elsewhere on the machine).
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 100, 100, 0, owner.hwnd(), nullptr), 0);
    EXPECT_TRUE(WindowLog::Instance().Of(WM_LBUTTONDOWN).empty());
    during = [](HWND menu) { PostMessage(menu, WM_CANCELMODE, 0, 0); };
    Post(kDuring);
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 100, 100, 0, owner.hwnd(), nullptr), 0);
    EXPECT_EQ(OpenMenuWindow(), nullptr);
}

TEST_F(Menus, AnotherThreadSeesTheOpenMenuWithItsItemsAndChoosesOne) {
    nlohmann::json tree;
    std::string problem = "not run";
    std::thread person;
    during = [&](HWND menu) {
        person = std::thread([&, menu] {
            tree = nrv::WindowTree(menu).value_or(nlohmann::json());
            nrv::InputAction click;
            click.action = "click";
            click.item = "Abrir";
            problem = nrv::SendInput(menu, click, 5000);
        });
    };
    Post(kDuring);
    UINT chosen =
        static_cast<UINT>(TrackPopupMenu(file, TPM_RETURNCMD, 100, 100, 0, owner.hwnd(), nullptr));
    RunPosted();  // the note that the click was handled comes after the menu closed
    person.join();
    EXPECT_EQ(chosen, 301u);
    EXPECT_EQ(problem, "");
    ASSERT_TRUE(tree.is_object());
    EXPECT_EQ(tree["class"], MENU_WINDOW_CLASS);
    ASSERT_EQ(tree["items"].size(), 6u);
    EXPECT_EQ(tree["items"][0]["id"], 301);
    EXPECT_EQ(tree["items"][0]["text"], "Abrir");  // without its & mark
    EXPECT_EQ(tree["items"][1]["grayed"], true);
    EXPECT_EQ(tree["items"][2]["separator"], true);
    EXPECT_EQ(tree["items"][3]["checked"], true);
    EXPECT_EQ(tree["items"][4]["popup"], true);

    // A grayed item or one that is not there cannot be clicked; the menu stays open.
    during = [&](HWND menu) {
        person = std::thread([&, menu] {
            nrv::InputAction click;
            click.action = "click";
            click.item = "Salvar";
            problem = nrv::SendInput(menu, click, 5000);
            click.item.clear();
            click.control = 999;
            problem += " / " + nrv::SendInput(menu, click, 5000);
            PostMessage(menu, WM_KEYDOWN, VK_ESCAPE, 1);
        });
    };
    Post(kDuring);
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 100, 100, 0, owner.hwnd(), nullptr), 0);
    person.join();
    EXPECT_EQ(problem, "item \"Salvar\" is disabled or hidden / no item 999");
}

// The mouse highlights what it passes over; over "Recentes" its menu opens beside it, where a
// click chooses. The picture shows the checked and the grayed items as Windows draws them.
TEST_F(Menus, TheMouseHighlightsWhatItPassesOverAndOpensACascade) {
    std::thread person;
    std::string problem;
    std::unique_ptr<nrv::ImageSurface> picture;
    nlohmann::json first, cascade;
    during = [&](HWND menu) {
        person = std::thread([&, menu] {
            nrv::InputAction hover;
            hover.action = "hover";
            hover.item = "Mostrar barra";
            problem = nrv::SendInput(menu, hover, 5000);
            first = nrv::WindowTree(menu).value_or(nlohmann::json());
            hover.item = "Recentes";
            problem += nrv::SendInput(menu, hover, 5000);
            HWND open = nullptr;
            for (int i = 0; i < 2000 && (!open || open == menu); ++i) {
                open = OpenMenuWindow();
                if (!open || open == menu)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            cascade = nrv::WindowTree(open).value_or(nlohmann::json());
            picture = nrv::CaptureDesktop();
            nrv::InputAction click;
            click.action = "click";
            click.item = "um.txt";
            problem += nrv::SendInput(open, click, 5000);
        });
    };
    Post(kDuring);
    UINT chosen =
        static_cast<UINT>(TrackPopupMenu(file, TPM_RETURNCMD, 100, 100, 0, owner.hwnd(), nullptr));
    RunPosted();
    person.join();
    EXPECT_EQ(problem, "");
    EXPECT_EQ(chosen, 310u);
    ASSERT_TRUE(first.is_object());
    EXPECT_TRUE(first["items"][3].value("highlighted", false)) << first["items"];
    ASSERT_TRUE(cascade.is_object());
    EXPECT_EQ(cascade["items"][0].value("text", ""), "um.txt");
    ASSERT_TRUE(picture);
    // The screen around the two menus (the menu opened at 100, 100).
    nrv::ImageSurface menus(200, 120);
    for (int y = 0; y < menus.Height(); ++y)
        for (int x = 0; x < menus.Width(); ++x)
            menus.SetPixel(x, y, picture->Pixel(90 + x, 90 + y));
    EXPECT_TRUE(nrvtest::MatchesScreenshot(menus, "menu_cascade"));
    EXPECT_EQ(OpenMenuWindow(), nullptr);  // the cascade went with its menu
}

// The keyboard: an item's mnemonic chooses it; the right arrow opens a cascade, Enter chooses in
// it, the left arrow and Escape step back out of it.
TEST_F(Menus, MnemonicsAndTheArrowsChooseAndWalkTheCascade) {
    struct Case {
        std::vector<UINT> keys;
        UINT chosen;
    } cases[] = {
        {{'A'}, 301},
        {{'S'}, 304},
        {{VK_UP, VK_UP, VK_RIGHT, VK_RETURN}, 310},
        {{VK_UP, VK_UP, VK_RIGHT, VK_LEFT, VK_UP, VK_RETURN}, 303},
        {{VK_UP, VK_UP, VK_RETURN, VK_ESCAPE, VK_ESCAPE}, 0},
    };
    for (const Case& c : cases) {
        during = [&](HWND) {
            for (UINT key : c.keys) Post(WM_KEYDOWN, key, 1);
        };
        Post(kDuring);
        EXPECT_EQ(static_cast<UINT>(
                      TrackPopupMenu(file, TPM_RETURNCMD, 100, 100, 0, owner.hwnd(), nullptr)),
                  c.chosen)
            << c.keys.size();
        RunPosted();
        EXPECT_EQ(OpenMenuWindow(), nullptr);
    }
}

TEST_F(Menus, TheMenuOpensWhereAskedAndStaysOnTheScreen) {
    struct Case {
        int x, y;
        UINT flags;
        bool rightEdgeAtX, bottomEdgeAtY;
    } cases[] = {
        {100, 100, TPM_LEFTALIGN | TPM_TOPALIGN, false, false},
        {300, 300, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, true, true},
        {790, 590, TPM_LEFTALIGN, true, true},  // turned to the other side of the point
        {790, 100, TPM_LEFTALIGN, true, false},
    };
    for (const auto& c : cases) {
        RECT at{};
        during = [&](HWND menu) {
            GetWindowRect(menu, &at);
            PostMessage(menu, WM_KEYDOWN, VK_ESCAPE, 1);
        };
        Post(kDuring);
        TrackPopupMenu(file, c.flags, c.x, c.y, 0, owner.hwnd(), nullptr);
        EXPECT_EQ(c.rightEdgeAtX ? at.right : at.left, c.x) << c.x << "," << c.y;
        EXPECT_EQ(c.bottomEdgeAtY ? at.bottom : at.top, c.y) << c.x << "," << c.y;
    }
}

TEST_F(Menus, TheOpenMenuLooksAsTheErasMenusDid) {
    PostKeys({VK_DOWN});
    during = [&](HWND menu) {
        auto image = nrv::RenderWindow(menu, false);
        ASSERT_TRUE(image);
        EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "popup_menu"));
        PostMessage(menu, WM_KEYDOWN, VK_ESCAPE, 1);
    };
    Post(kDuring);
    TrackPopupMenu(file, 0, 100, 100, 0, owner.hwnd(), nullptr);
}

TEST_F(Menus, OneMenuAtATimeAndOnlyForTheCallersOwnWindows) {
    during = [&](HWND menu) {
        EXPECT_FALSE(TrackPopupMenu(file, 0, 10, 10, 0, owner.hwnd(), nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_POPUP_ALREADY_ACTIVE));
        PostMessage(menu, WM_KEYDOWN, VK_ESCAPE, 1);
    };
    Post(kDuring);
    EXPECT_TRUE(TrackPopupMenu(file, 0, 10, 10, 0, owner.hwnd(), nullptr));
    EXPECT_FALSE(TrackPopupMenu(file, 0, 10, 10, 0, reinterpret_cast<HWND>(0x7777), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(
        TrackPopupMenu(reinterpret_cast<HMENU>(0x7777), 0, 10, 10, 0, owner.hwnd(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

// From a bar item's pop-up the left and right arrows go on to the pop-ups beside it.
TEST_F(Menus, TheArrowsWalkAlongTheMenuBar) {
    HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(300));
    HWND frame =
        CreateWindowEx(0, WindowLog::ClassName(), "Barra", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                       240, 120, nullptr, menu, nullptr, nullptr);
    ASSERT_TRUE(frame);
    std::string problem = "not run";
    std::thread person([&] {
        nrv::InputAction click;
        click.action = "click";
        click.item = "Ajuda";
        problem = nrv::SendInput(frame, click, 5000);
    });
    std::string opened;
    during = [&](HWND open) {
        opened = nrv::WindowTree(open).value_or(nlohmann::json())["items"][0].value("text", "");
        // Left: "Arquivo", whose last item, "Sair", is then chosen.
        for (UINT key : {VK_LEFT, VK_UP, VK_RETURN}) PostMessage(frame, WM_KEYDOWN, key, 1);
    };
    PumpUntilCommand();
    person.join();
    EXPECT_EQ(problem, "");
    EXPECT_EQ(opened, "Sobre");
    ASSERT_FALSE(WindowLog::Instance().Of(WM_COMMAND).empty());
    EXPECT_EQ(LOWORD(WindowLog::Instance().Of(WM_COMMAND)[0].wParam), 304);
    EXPECT_EQ(OpenMenuWindow(), nullptr);
    DestroyWindow(frame);
}

TEST_F(Menus, AWindowsMenuBarOpensItsPopUpsBelowItselfAndGoesWithTheWindow) {
    HMENU menu = LoadMenu(nullptr, MAKEINTRESOURCE(300));
    HWND frame =
        CreateWindowEx(0, WindowLog::ClassName(), "Barra", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                       240, 120, nullptr, menu, nullptr, nullptr);
    ASSERT_TRUE(frame);
    EXPECT_EQ(GetMenu(frame), menu);
    RECT client{};
    GetClientRect(frame, &client);
    EXPECT_EQ(client.bottom, 120 - 2 * 4 - 19 - 19);  // sizing frame, caption, menu bar
    RECT adjusted = client;
    AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, TRUE, 0);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 120);
    auto image = nrv::RenderWindow(frame, true);
    ASSERT_TRUE(image);
    EXPECT_TRUE(nrvtest::MatchesScreenshot(*image, "menu_bar"));

    // Another thread sees the bar and presses "Ajuda": its pop-up opens below it.
    nlohmann::json tree, popup;
    std::string problem = "not run";
    std::thread person([&] {
        tree = nrv::WindowTree(frame).value_or(nlohmann::json());
        nrv::InputAction click;
        click.action = "click";
        click.item = "Ajuda";
        problem = nrv::SendInput(frame, click, 5000);
    });
    during = [&](HWND open) {
        popup = nrv::WindowTree(open).value_or(nlohmann::json());
        PostMessage(open, WM_KEYDOWN, VK_DOWN, 1);
        PostMessage(open, WM_KEYDOWN, VK_RETURN, 1);
    };
    PumpUntilCommand();
    person.join();
    EXPECT_EQ(problem, "");
    ASSERT_EQ(tree["menu"].size(), 2u);
    EXPECT_EQ(tree["menu"][0]["text"], "Arquivo");
    EXPECT_EQ(tree["menu"][1]["text"], "Ajuda");
    ASSERT_EQ(popup["items"].size(), 1u);
    EXPECT_EQ(popup["items"][0]["text"], "Sobre");
    EXPECT_EQ(popup["rect"][0], tree["menu"][1]["rect"][0]);  // below the item
    EXPECT_EQ(popup["rect"][1], tree["menu"][1]["rect"][3]);
    auto commands = WindowLog::Instance().Of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].hwnd, frame);
    EXPECT_EQ(commands[0].wParam, 305u);

    DestroyWindow(frame);
    EXPECT_FALSE(IsMenu(menu));
}

TEST_F(Menus, TheCursorStartsInTheMiddleOfTheScreenAndStaysOnIt) {
    POINT at{};
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, 400);
    EXPECT_EQ(at.y, 300);
    ASSERT_TRUE(SetCursorPos(10, 20));
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, 10);
    EXPECT_EQ(at.y, 20);
    ASSERT_TRUE(SetCursorPos(-5, 9999));
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 599);
    EXPECT_FALSE(GetCursorPos(nullptr));
}

}  // namespace
