// The machine's web agent: registered by `init --web-agent`, started at boot, serving the
// diagnostics page to a real HTTP client on the loopback interface, ended by the shut-down.
#include <gtest/gtest.h>
#include <httplib.h>

#include "platform/include/nrv/extensions.h"
#include "platform/include/registry.h"
#include "tests/support/hardware_description.h"
#include "tests/support/payload_library.h"
#include "tests/support/test_machine.h"
#include "tests/support/wait_until.h"

namespace {

constexpr const char* kPage = "/DMIAGENT/ALRTDIAG.HTM";

std::string UrlValue(const char* snapin) {
    HKEY key = nullptr;
    std::string path = std::string("Software\\Norvel\\Norvel Web Snapin\\") + snapin;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "(no key)";
    char buffer[256] = {};
    DWORD size = sizeof buffer, type = 0;
    LONG r = RegQueryValueEx(key, "URL", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS && type == REG_SZ ? buffer : "(no value)";
}

// Tells the DMI event library of an alert, as the agent's dispatcher does.
void SendDmiEvent(DWORD type, DWORD argument) {
    nrvtest::PayloadLibrary dll("NRVDMIEV.DLL");
    EXPECT_TRUE(dll.Export<BOOL (*)(DWORD, DWORD)>("SendDmiEvent")(type, argument));
}

class WebAgent : public ::testing::Test {
protected:
    void SetUp() override {
        nrvtest::WriteDescription(machine_.Root(), nrvtest::ExampleText("portable"));
        ASSERT_EQ(machine_.Tool({"boot"}).exitCode, 0);
        ASSERT_TRUE(nrvtest::WaitUntil([] { return nrv::MachineWebAgentPort() != 0; },
                                       std::chrono::seconds(20)));
        client_ = std::make_unique<httplib::Client>("127.0.0.1", nrv::MachineWebAgentPort());
        client_->set_connection_timeout(5, 0);
        client_->set_read_timeout(5, 0);
    }
    void TearDown() override { machine_.Tool({"shutdown"}); }
    // The page as UTF-8; empty when the server did not answer 200.
    std::string Page(const char* path = kPage) {
        auto r = client_->Get(path);
        if (!r || r->status != 200) return "";
        EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=windows-1252");
        return nrv::Cp1252ToUtf8(r->body);
    }

    nrvtest::TestMachine machine_{{"--web-agent", "--web-agent-port", "0"}};
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(WebAgent, InitRegistersBothAddresses) {
    EXPECT_EQ(UrlValue("NrvDfwWebAgent"), "http://localhost:2301/");
    EXPECT_EQ(UrlValue("NrvDmiWebMgmt"), "http://localhost:2301/DMIAGENT/");
}

TEST_F(WebAgent, PageShowsTheHardwareAsItIsNowAndTheRecentAlerts) {
    std::string page = Page();
    ASSERT_FALSE(page.empty());
    EXPECT_NE(page.find("<TITLE>Diagnóstico de Alertas</TITLE>"), std::string::npos);
    EXPECT_NE(page.find("Veltra MK6026"), std::string::npos) << page;
    EXPECT_NE(page.find("Kestin Comunicações Modem PC Card 56K"), std::string::npos) << page;
    EXPECT_NE(page.find("<TD>segura</TD><TD>ligada</TD>"), std::string::npos) << page;
    EXPECT_NE(page.find("Alertas recentes</H3>\n<P>Nenhum item."), std::string::npos) << page;

    ASSERT_EQ(machine_.Tool({"hw", "set", "pcCardSlots/0/thermal", "critical"}).exitCode, 0);
    ASSERT_EQ(machine_.Tool({"hw", "set", "pcCardSlots/0/power", "off"}).exitCode, 0);
    SendDmiEvent(22, 0);
    SendDmiEvent(23, 0);
    page = Page();
    EXPECT_NE(page.find("<TD>crítica</TD><TD>desligada</TD>"), std::string::npos) << page;
    // Newest first.
    const auto critical = page.find("<TD>23</TD><TD>Temperatura da Placa PC crítica</TD>");
    const auto warning = page.find("<TD>22</TD><TD>Temperatura da Placa PC em alerta</TD>");
    ASSERT_NE(critical, std::string::npos) << page;
    ASSERT_NE(warning, std::string::npos) << page;
    EXPECT_LT(critical, warning);
}

TEST_F(WebAgent, TextsFromTheHardwareAreEscaped) {
    ASSERT_EQ(machine_.Tool({"hw", "set", "ide/0/model", "\"<B>&\\\"x\\\"\""}).exitCode, 0);
    std::string page = Page();
    EXPECT_NE(page.find("&lt;B&gt;&amp;&quot;x&quot;"), std::string::npos) << page;
    EXPECT_EQ(page.find("<B>&\"x\""), std::string::npos);
}

TEST_F(WebAgent, AnswersOnlyThePage) {
    EXPECT_FALSE(Page("/dmiagent/alrtdiag.htm").empty()) << "paths are not case-sensitive";
    auto missing = client_->Get("/DMIAGENT/OTHER.HTM");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    auto post = client_->Post(kPage, "x", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_NE(post->status, 200);
}

TEST_F(WebAgent, ShutdownEndsIt) {
    ASSERT_FALSE(Page().empty());
    ASSERT_EQ(machine_.Tool({"shutdown"}).exitCode, 0);
    EXPECT_EQ(nrv::MachineWebAgentPort(), 0);
    EXPECT_FALSE(client_->Get(kPage));
}

TEST(WebAgentAbsent, MachineWithoutItHasNeitherAddressesNorServer) {
    nrvtest::TestMachine machine;
    EXPECT_EQ(UrlValue("NrvDfwWebAgent"), "(no key)");
    ASSERT_EQ(machine.Tool({"boot"}).exitCode, 0);
    EXPECT_EQ(machine.Tool({"ps"}).out.find("NRVWEBAG"), std::string::npos);
    EXPECT_EQ(nrv::MachineWebAgentPort(), 0);
    machine.Tool({"shutdown"});
}

TEST(WebAgentInit, RegistersTheAddressesAtItsPort) {
    nrvtest::TestMachine machine({"--web-agent", "--web-agent-port", "19001"});
    EXPECT_EQ(UrlValue("NrvDfwWebAgent"), "http://localhost:19001/");
    EXPECT_EQ(UrlValue("NrvDmiWebMgmt"), "http://localhost:19001/DMIAGENT/");
}

TEST(WebAgentInit, RefusesABadPort) {
    for (const char* port : {"65536", "-1", "x", ""}) {
        auto dir = nrvtest::MakeTempDir("webport");
        auto r = nrvtest::RunProgram(
            {NRVMACHINE_BIN, "init", (dir / "m").string(), "--web-agent-port", port});
        EXPECT_EQ(r.exitCode, 2) << port;
        EXPECT_FALSE(std::filesystem::exists(dir / "m" / "machine.json"));
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
