// The drawing back-end behind its interface: loaded from its library, and a process whose
// back-end is missing failing its drawing calls with an error, never crashing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "platform/drivers/drawing_backend.h"
#include "platform/drivers/image_surface.h"
#include "platform/include/threads.h"
#include "tests/support/test_machine.h"

namespace {

// Exercises the drawing back-end as a library loaded on request, as the object that answers when
// there is none, and as a file absent from a separate program's library folder. Two more tests
// cover ImageSurface: its own compositing must equal the back-end's pixel for pixel, and its PAM
// files must survive a round trip. The last test runs the same program twice, with and without the
// back-end's library, and compares the lines it prints. The libraries are taken from the build
// folder, so they must be built before these tests run.
const std::filesystem::path kLibraries = std::filesystem::path(NRV_BUILD_DIR) / "lib";

TEST(DrawingBackEnd, LoadsFromItsLibraryAndNamesWhyOneCannotBe) {
    std::string why;
    EXPECT_NE(nrv::draw::LoadDrawingBackEnd(kLibraries / "libnrvdraw.so", why), nullptr) << why;
    // The first path does not exist; the second is a real library without a back-end in it. The
    // text of the reason has to tell these two failures apart.
    struct Case {
        std::filesystem::path library;
        const char* reason;
    } cases[] = {
        {kLibraries / "absent" / "libnrvdraw.so", "No such file"},
        {kLibraries / "libnrvplatform.so", "has no drawing back-end"},
    };
    for (const auto& c : cases) {
        // Cleared so that the reason left by the case before cannot satisfy the search below.
        why.clear();
        EXPECT_EQ(nrv::draw::LoadDrawingBackEnd(c.library, why), nullptr) << c.library;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

TEST(DrawingBackEnd, TheMissingOneFailsEveryOperationWithAnError) {
    nrv::draw::DrawingBackEnd& missing = nrv::draw::MissingDrawingBackEnd();
    std::uint32_t pixel = 0;
    // Target and source of the calls below. The pixel starts at 0 and must still be 0 at the end,
    // so a failing call may not draw anything.
    const nrv::draw::Pixels one{&pixel, 1, 1, 4};
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    nrv::draw::FaceRaster face;
    // Each operation is reduced to a bool, StartDocument's pointer included, so that one loop can
    // hold them all to the same rule.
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
        // Reset before each call, so an error code set by the previous operation cannot pass for
        // this one's.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(operation());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    }
    EXPECT_EQ(pixel, 0u);
}

// Pictures with clear, opaque and partly clear pixels (premultiplied, as surfaces keep them).
std::unique_ptr<nrv::ImageSurface> Speckled(int width, int height, unsigned seed) {
    // The standard fixes the sequence mt19937 gives for a seed, so the same seed gives the same
    // picture in every run.
    std::mt19937 random(seed);
    auto image = std::make_unique<nrv::ImageSurface>(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // About a third of the pixels are clear, a third opaque, and the rest get a random
            // alpha. The declarators are evaluated from left to right, so choice is set before
            // alpha reads it.
            const std::uint32_t choice = random() % 3, alpha = choice == 0   ? 0
                                                               : choice == 1 ? 255
                                                                             : random() % 256;
            std::uint32_t pixel = alpha << 24;
            // A premultiplied channel may not exceed its alpha, and the remainder by alpha + 1
            // gives 0 to alpha. With alpha 0 each channel is 0; with alpha 255 it can take any
            // byte value.
            for (int shift : {16, 8, 0}) pixel |= (random() % (alpha + 1)) << shift;
            image->Row(y)[x] = pixel;
        }
    return image;
}

// Painting a picture over another without the back-end gives the back-end's pixels.
TEST(ImageSurfaces, OnePaintedOverAnotherAsTheBackEndPaintsIt) {
    auto below = Speckled(24, 16, 1), picture = Speckled(10, 7, 2);
    nrv::ImageSurface drawn(24, 16), expected(24, 16);
    // Both surfaces start from the same background, so any difference at the end comes from the
    // painting.
    for (nrv::ImageSurface* copy : {&drawn, &expected})
        for (int y = 0; y < 16; ++y) std::copy(below->Row(y), below->Row(y) + 24, copy->Row(y));
    // The 10 x 7 picture at (5, 3) covers columns 5 to 14 and rows 3 to 9. The comparison runs
    // over the whole surface, so it also catches a change outside that area.
    drawn.Composite(*picture, POINT{5, 3}, RECT{0, 0, 24, 16});
    ASSERT_TRUE(nrv::draw::Drawing().DrawScaled(expected.View(), picture->View(),
                                                nrv::draw::Placement{5, 3, 1, 1}));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            EXPECT_EQ(drawn.Row(y)[x], expected.Row(y)[x]) << x << ", " << y;
}

// The tray's pictures go between processes as PAM images: back as they left, opaque and clear
// pixels exactly; a file that is not such an image is refused.
TEST(ImageSurfaces, PamPicturesComeBackAndMalformedOnesAreRefused) {
    nrvtest::TestMachine machine;
    const auto file = std::filesystem::path(machine.Root()) / "icon.pam";
    nrv::ImageSurface icon(3, 2);
    icon.SetPixel(0, 0, RGB(255, 0, 0));
    icon.SetPixel(2, 1, RGB(1, 2, 3));
    // The channels 0x40, 0x20 and 0x10 stay below the alpha 0x80, as premultiplied pixels require.
    // This pixel must come back unchanged too.
    icon.Row(1)[0] = 0x80402010u;  // half clear
    ASSERT_TRUE(icon.WritePam(file));
    auto back = nrv::ImageSurface::ReadPam(file);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Width(), 3);
    ASSERT_EQ(back->Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(back->Row(y)[x], icon.Row(y)[x]) << x << ", " << y;

    // One pixel of depth 4 needs four bytes. "ab" is therefore two short, while "abcd" has the
    // right length and leaves the tuple type as the only thing wrong.
    const std::string header = "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\n";
    for (const std::string& text : {
             std::string("P6\n1 1\n255\nabc"),
             header + "TUPLTYPE RGB_ALPHA\nENDHDR\nab",  // short of its pixels
             header + "TUPLTYPE RGB\nENDHDR\nabcd",      // another tuple type
             std::string("P7\nWIDTH 100000\nHEIGHT 100000\nDEPTH 4\nMAXVAL 255\n"
                         "TUPLTYPE RGB_ALPHA\nENDHDR\n"),  // too large to be a picture
             std::string("P7\nWIDTH 1\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\n"),
         }) {
        // The temporary stream is closed at the end of this statement, so the whole text is in the
        // file before ReadPam opens it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        EXPECT_FALSE(nrv::ImageSurface::ReadPam(file)) << text;
    }
    EXPECT_FALSE(nrv::ImageSurface::ReadPam(file.string() + ".absent"));
}

// A program run with the platform's libraries from a folder without the back-end.
TEST(DrawingBackEnd, AProgramWithoutItFailsItsDrawingCallsWithAnError) {
    nrvtest::TestMachine machine;
    auto drawn = machine.Tool({"run", "TESTPROG.EXE", "draw"});
    ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
    // Searching backwards from position 0 can only match at the start, so this tests a prefix. The
    // extent itself is left open, except that the next line rules out 0.
    EXPECT_EQ(drawn.out.rfind("ellipse 1 error 0 extent ", 0), 0u) << drawn.out;
    EXPECT_NE(drawn.out, "ellipse 1 error 0 extent 0\n");

    const auto alone = std::filesystem::path(machine.Root()) / "libraries";
    std::filesystem::create_directories(alone);
    // Only these two are copied, so the program starts but finds no libnrvdraw.so beside them.
    for (const char* library : {"libnrvplatform.so", "libnrvuser.so"})
        std::filesystem::copy_file(kLibraries / library, alone / library);
    const char* before = std::getenv("LD_LIBRARY_PATH");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = before ? before : "";
    setenv("LD_LIBRARY_PATH", alone.c_str(), 1);
    auto without = machine.Tool({"run", "TESTPROG.EXE", "draw"});
    // Restored before the results are checked, and removed if it was not set before, so later
    // tests see the environment they started with.
    if (before)
        setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
    EXPECT_EQ(without.exitCode, 0) << without.err;
    // 126 is ERROR_MOD_NOT_FOUND. The program still ends with exit code 0: the drawing call fails,
    // not the process.
    EXPECT_EQ(without.out, "ellipse 0 error 126 extent 0\n");
    EXPECT_NE(without.err.find("libnrvdraw.so"), std::string::npos) << without.err;
}

}  // namespace
