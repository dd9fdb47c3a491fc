#include "tests/support/screenshot_check.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace nrvtest {
namespace {

constexpr int kChannelTolerance = 24;

int ChannelDifference(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int d =
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
        most = std::max(most, d);
    }
    return most;
}

}  // namespace

::testing::AssertionResult MatchesScreenshot(nrv::ImageSurface& actual, const std::string& name) {
    std::filesystem::path expectedFile =
        std::filesystem::path(NRV_SOURCE_DIR) / "tests" / "screenshots" / (name + ".png");
    if (const char* update = std::getenv("NRV_UPDATE_SCREENSHOTS"); update && *update == '1') {
        if (!actual.WritePng(expectedFile))
            return ::testing::AssertionFailure() << "cannot write " << expectedFile;
        return ::testing::AssertionSuccess();
    }
    std::filesystem::path outDir = std::filesystem::path(NRV_BUILD_DIR) / "screenshots";
    std::filesystem::create_directories(outDir);
    auto actualFile = outDir / (name + ".actual.png");
    auto expected = nrv::ImageSurface::ReadPng(expectedFile);
    if (!expected) {
        actual.WritePng(actualFile);
        return ::testing::AssertionFailure()
               << "no expected picture " << expectedFile << "; this one is " << actualFile;
    }
    if (expected->Width() != actual.Width() || expected->Height() != actual.Height()) {
        actual.WritePng(actualFile);
        return ::testing::AssertionFailure()
               << name << ": size " << actual.Width() << " x " << actual.Height() << ", expected "
               << expected->Width() << " x " << expected->Height() << "; actual in " << actualFile;
    }
    nrv::ImageSurface diff(actual.Width(), actual.Height());
    long differing = 0;
    for (int y = 0; y < actual.Height(); ++y) {
        for (int x = 0; x < actual.Width(); ++x) {
            std::uint32_t a = actual.Row(y)[x], e = expected->Row(y)[x];
            bool differs = ChannelDifference(a, e) > kChannelTolerance;
            if (differs) ++differing;
            // Faded grey of the actual pixel, or red where it differs.
            std::uint32_t grey = (((a >> 16 & 0xFF) + (a >> 8 & 0xFF) + (a & 0xFF)) / 3) / 3 + 170;
            diff.Row(y)[x] = differs ? 0xFFFF0000u : (0xFF000000u | grey << 16 | grey << 8 | grey);
        }
    }
    long allowed = std::max<long>(4, static_cast<long>(actual.Width()) * actual.Height() / 500);
    if (differing <= allowed) return ::testing::AssertionSuccess();
    auto diffFile = outDir / (name + ".diff.png");
    actual.WritePng(actualFile);
    diff.WritePng(diffFile);
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixels differ (at most " << allowed
           << " may); actual in " << actualFile << ", differences in " << diffFile;
}

}  // namespace nrvtest
