// The drawing back-end behind its interface: loaded from its library, and a process whose
// back-end is missing failing its drawing calls with an error, never crashing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "platform/drivers/drawing_backend.h"
#include "platform/include/threads.h"
#include "tests/support/test_machine.h"

namespace {

const std::filesystem::path kLibraries = std::filesystem::path(NRV_BUILD_DIR) / "lib";

TEST(DrawingBackEnd, LoadsFromItsLibraryAndNamesWhyOneCannotBe) {
    std::string why;
    EXPECT_NE(nrv::draw::LoadDrawingBackEnd(kLibraries / "libnrvdraw.so", why), nullptr) << why;
    struct Case {
        std::filesystem::path library;
        const char* reason;
    } cases[] = {
        {kLibraries / "absent" / "libnrvdraw.so", "No such file"},
        {kLibraries / "libnrvplatform.so", "has no drawing back-end"},
    };
    for (const auto& c : cases) {
        why.clear();
        EXPECT_EQ(nrv::draw::LoadDrawingBackEnd(c.library, why), nullptr) << c.library;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(DrawingBackEnd, TheMissingOneFailsEveryOperationWithAnError) {
    nrv::draw::DrawingBackEnd& missing = nrv::draw::MissingDrawingBackEnd();
    std::uint32_t pixel = 0;
    const nrv::draw::Pixels one{&pixel, 1, 1, 4};
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    nrv::draw::FaceRaster face;
    const std::function<bool()> operations[] = {
        [&] {
            return missing.DrawOutline(one, RECT{0, 0, 1, 1},
                                       {nrv::draw::Outline::Kind::Line, {{0, 0}, {1, 1}}},
                                       RGB(0, 0, 0), std::nullopt);
        },
        [&] { return missing.DrawScaled(one, one, {}); },
        [&] { return missing.WritePng(one, "/tmp/never.png"); },
        [&] { return missing.ReadPng("\x89PNG", width, height, pixels); },
        [&] { return missing.RasterFace("tahoma.ttf", -11, false, {}, face); },
        [&] { return missing.StartDocument(300, 100, 100) != nullptr; },
    };
    for (const auto& operation : operations) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(operation());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
    EXPECT_EQ(pixel, 0u);
}

// A program run with the platform's libraries from a folder without the back-end.
TEST(DrawingBackEnd, AProgramWithoutItFailsItsDrawingCallsWithAnError) {
    nrvtest::TestMachine machine;
    auto drawn = machine.Tool({"run", "TESTPROG.EXE", "draw"});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    EXPECT_EQ(drawn.out.rfind("ellipse 1 error 0 extent ", 0), 0u) << drawn.out;
    EXPECT_NE(drawn.out, "ellipse 1 error 0 extent 0\n");

    const auto alone = std::filesystem::path(machine.Root()) / "libraries";
    std::filesystem::create_directories(alone);
    for (const char* library : {"libnrvplatform.so", "libnrvuser.so"})
        std::filesystem::copy_file(kLibraries / library, alone / library);
    const char* before = std::getenv("LD_LIBRARY_PATH");
    const std::string saved = before ? before : "";
    setenv("LD_LIBRARY_PATH", alone.c_str(), 1);
    auto without = machine.Tool({"run", "TESTPROG.EXE", "draw"});
    if (before)
        setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
    EXPECT_EQ(without.exitCode, 0) << without.err;
    EXPECT_EQ(without.out, "ellipse 0 error 126 extent 0\n");
    EXPECT_NE(without.err.find("libnrvdraw.so"), std::string::npos) << without.err;
}

}  // namespace
