// The DMI service layer detection: the status and its text, the version and description texts,
// against the machine's real service layer (a Windows 98 machine, where it is a boot program), and
// against an in-process management library for answers no sound service layer gives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "agent/monitor/hardware_probe.h"
#include "agent/probes/dmi_service_layer.h"
#include "agent/probes/platform_checks.h"
#include "agent/res/string_table.h"
#include "peers/dmi/model/dmi_wire.h"
#include "platform/include/modules.h"
#include "platform/include/nrv/in_process_modules.h"
#include "tests/support/background_run.h"
#include "tests/support/fake_dmi_layer.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

// A machine whose service layer is described by JSON, booted, its layer listening. Time runs at
// five times real time, so that a wait the agent gives up on costs a fifth of its length.
class DmiMachine {
public:
    explicit DmiMachine(const std::string& json, const std::string& platform = "win98") {
        dir_ = nrvtest::MakeTempDir("dmi");
        std::vector<std::string> init = {"--platform", platform, "--time-scale", "5"};
        if (!json.empty()) {
            std::ofstream(dir_ / "dmi.json") << json;
            init.insert(init.end(), {"--dmi", (dir_ / "dmi.json").string()});
        }
        machine_ = std::make_unique<nrvtest::TestMachine>(init);
        ResetPlatformChecks();
        EXPECT_EQ(machine_->Tool({"boot"}).exitCode, 0);
        if (!json.empty() && platform.rfind("win9", 0) == 0) {
            EXPECT_TRUE(nrvtest::WaitUntil([&] {
                return machine_->Tool({"ps"}).out.find("WIN32SL.EXE") != std::string::npos;
            })) << "the service layer did not start";
        }
    }
    ~DmiMachine() {
        machine_->Tool({"shutdown"});
        std::filesystem::remove_all(dir_);
    }
    const nrvtest::TestMachine& Machine() const { return *machine_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<nrvtest::TestMachine> machine_;
};

std::string StatusText(UINT id) {
    std::string format = LoadAppString(id);
    std::string name = LoadAppString(IDS_DMI);
    return format.replace(format.find("%s"), 2, name);
}

TEST(DmiDetection, StatusAndTextsFollowTheComponents) {
    struct Case {
        const char* json;
        int status;
        UINT text;
    } cases[] = {
        {"", 0, IDS_STATUS_NOT_ACTIVE},
        {R"({"components": ["Sound", "Network"]})", 1, IDS_STATUS_ACTIVE_PLAIN},
        {R"({"components": ["Sound", "Network", "nOrVeL instrumentation"],
             "componentsPerAnswer": 1})",
         2, IDS_STATUS_ACTIVE_EXTENDED},
    };
    for (const Case& c : cases) {
        DmiMachine machine(c.json);
        CHardwareProbe probe;
        std::string text;
        EXPECT_EQ(probe.GetDmiStatusText(text), c.status) << c.json;
        EXPECT_EQ(text, StatusText(c.text)) << c.json;
        std::string description;
        probe.GetDmiDescription(description);
        EXPECT_EQ(description, c.status == 0 ? "" : "Win32 DMI Service Layer") << c.json;
    }
}

TEST(DmiDetection, AccentedTextsArriveInTheCodePage) {
    DmiMachine machine(R"({"description": "Camada de serviço DMI de teste",
                           "clientVersion": "Versão 2.0"})");
    CHardwareProbe probe;
    std::string description, version;
    probe.GetDmiDescription(description);
    probe.GetDmiVersion(version);
    EXPECT_EQ(description, "Camada de servi\xE7o DMI de teste");
    EXPECT_EQ(version, "Vers\xE3o 2.0");
}

TEST(DmiDetection, VersionComesFromTheClientLibraryOrElseTheRegistration) {
    const char* withClient = R"({"version": "DMI 1.1 SL", "clientVersion": "DMI 2.0 Client"})";
    const char* withoutClient =
        R"({"version": "DMI 1.1 SL", "clientVersion": "DMI 2.0", "clientLibrary": false})";
    const char* refusing = R"({"version": "DMI 1.1 SL", "registerFailures": 10})";
    struct Case {
        const char* json;
        const char* version;
    } cases[] = {
        {withClient, "DMI 2.0 Client"}, {withoutClient, "DMI 1.1 SL"}, {refusing, "DMI 1.1 SL"}};
    for (const Case& c : cases) {
        DmiMachine machine(c.json);
        std::string version;
        CHardwareProbe().GetDmiVersion(version);
        EXPECT_EQ(version, c.version) << c.json;
    }
}

TEST(DmiDetection, ServiceLayerThatMisbehavesGivesALowerStatus) {
    struct Case {
        const char* json;
        int status;
    } cases[] = {
        {R"({"answerDelayMs": 3000, "components": ["Norvel"]})", 0},  // answers too late
        {R"({"neverAnswers": true})", 0},
        {R"({"badOffsets": true, "components": ["Norvel"]})", 0},
        {R"({"endlessWalk": true, "components": ["A"], "componentsPerAnswer": 1})", 1},
    };
    for (const Case& c : cases) {
        DmiMachine machine(c.json);
        std::string text;
        {
            CHardwareProbe probe;
            EXPECT_EQ(probe.GetDmiStatusText(text), c.status) << c.json;
        }  // the detection ends with the probe, while late answers may still be on their way
    }
}

// On NT the service layer is the service WIN32SL, started at boot; stopped, it answers nobody.
TEST(DmiDetection, OnNtTheServiceCountsWhileItRuns) {
    DmiMachine machine(R"({"components": ["Norvel DMI"]})", "nt4");
    ASSERT_TRUE(nrvtest::WaitUntil([&] {
        return machine.Machine().Tool({"sc", "query", "WIN32SL"}).out.find("RUNNING") !=
               std::string::npos;
    }));
    std::string text;
    EXPECT_EQ(CHardwareProbe().GetDmiStatusText(text), 2);
    ASSERT_EQ(machine.Machine().Tool({"sc", "stop", "WIN32SL"}).exitCode, 0);
    ASSERT_TRUE(nrvtest::WaitUntil([&] {
        return machine.Machine().Tool({"sc", "query", "WIN32SL"}).out.find("STOPPED") !=
               std::string::npos;
    }));
    EXPECT_EQ(CHardwareProbe().GetDmiStatusText(text), 0);
    EXPECT_EQ(text, StatusText(IDS_STATUS_NOT_ACTIVE));

    // The same service layer run as DMISP.EXE, a program, counts on NT too: its process
    // instance "DMISP" is found in the performance data.
    nrvtest::BackgroundRun dmisp(machine.Machine().Root(), {"run", "DMISP.EXE"});
    ASSERT_TRUE(nrvtest::WaitUntil([] {
        int fd = nrvpeer::dmi::ConnectToServiceLayer();
        if (fd >= 0) close(fd);
        return fd >= 0;
    }));
    EXPECT_EQ(CHardwareProbe().GetDmiStatusText(text), 2);
}

// ---- An in-process management library: answers written at once, counted ----

int g_invokes = 0;
// What the fake answers to a list command: word 40, word 44 and the entries' name offsets.
std::uint32_t g_listCount = 0, g_listMore = 0;
std::vector<std::uint32_t> g_nameOffsets;
void (*g_callback)(void*) = nullptr;  // the manager's, from its registration

DWORD WINAPI FakeDmiInvoke(void* commandBlock) {
    ++g_invokes;
    auto* b = static_cast<std::uint8_t*>(commandBlock);
    std::uint8_t* answer = nrvtest::DmiAnswerOf(commandBlock);
    auto put = nrvtest::PutDmiWord;
    if (nrvtest::DmiCommandOf(commandBlock) == nrvtest::kDmiRegisterCommand) {
        g_callback = nrvtest::AnswerDmiRegistration(commandBlock);
        g_callback(commandBlock);
        return 0;
    }
    put(b + 40, g_listCount);
    put(b + 44, g_listMore);
    for (std::size_t i = 0; i < g_nameOffsets.size(); ++i)
        put(answer + i * 28 + 8, g_nameOffsets[i]);
    put(answer + 7990, 6);  // a name whose characters would run past the buffer
    g_callback(commandBlock);
    return 0;
}

class FakeManagementLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        g_invokes = 0;
        nrv::RegisterInProcessModule("DMIAPI32.DLL", {{"DmiInvoke", FakeDmiInvoke}});
    }
    void TearDown() override { nrv::UnregisterInProcessModule("DMIAPI32.DLL"); }
};

TEST_F(FakeManagementLibrary, AnInstalledButStoppedServiceLayerIsNeverInvoked) {
    DmiMachine machine("", "win98");  // the libraries are there, no service layer runs
    CDmiServiceLayer layer;
    EXPECT_FALSE(layer.ServiceLayerPresent());
    EXPECT_EQ(layer.CheckForNorvelComponent(), 0);
    EXPECT_EQ(g_invokes, 0);
}

TEST_F(FakeManagementLibrary, OffsetsOutsideTheListAnswerAreNeverRead) {
    DmiMachine machine(R"({})");
    struct Case {
        std::uint32_t count;
        std::vector<std::uint32_t> offsets;
    } cases[] = {
        {1, {8000}},        // the name's length word is past the buffer
        {1, {7998}},        // the length word itself runs over the end
        {1, {7990}},        // a length that runs past the end
        {286, {}},          // more entries than the buffer holds
        {1, {0xFFFFFFFC}},  // an offset that wraps
    };
    for (const Case& c : cases) {
        g_listCount = c.count;
        g_listMore = 0;
        g_nameOffsets = c.offsets;
        CDmiServiceLayer layer;
        ASSERT_EQ(layer.Status(), 1);
        EXPECT_EQ(layer.CheckForNorvelComponent(), 1) << c.count;
    }
}

TEST_F(FakeManagementLibrary, AWalkThatNeverEndsStopsAtItsBound) {
    DmiMachine machine(R"({})");
    g_listCount = 0;
    g_listMore = 1;
    g_nameOffsets.clear();
    CDmiServiceLayer layer;
    int before = g_invokes;
    EXPECT_EQ(layer.CheckForNorvelComponent(), 1);
    EXPECT_EQ(g_invokes - before, kMaxComponentRequests);
}

}  // namespace
