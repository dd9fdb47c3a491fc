// Alerts pushed to Alertmanager: what an alert of each kind becomes, read back from a real
// Alertmanager started on a loopback port, its end on "back to normal", and the retry while
// Alertmanager is away.
#include "peers/snmp/alert_push.h"

#include <gtest/gtest.h>

#include "peers/notices_store/notice_store.h"
#include "tests/support/alertmanager.h"
#include "tests/support/test_machine.h"

namespace {

using nlohmann::json;
using snmpagent::AlertOfNotice;
using snmpagent::AlertPusher;

// Each row gives a notice's type and value and the alert expected from them. In the first row bit
// 4, counted from A, is the letter E, and the 1 above the 26 letter bits is the drive number,
// giving "drive 1 E:". In the SCSI row the bytes from the top are target 3, bus 1 and controller
// 2; the lowest byte does not show in the item. Battery value 0 reads "battery 1", while CPU value
// 1 stays "CPU 1".
TEST(AlertPush, EachAlertTypeBecomesAnAlertOfItsItem) {
    const struct {
        std::uint32_t type, value;
        const char* alertname;
        const char* severity;
        const char* item;
        // True for the notices that report a return to normal. They share the alertname and item
        // of the alert they end, but their severity is empty.
        bool resolves;
    } cases[] = {
        {1, (1u << 26) | (1u << 4), "DriveFailurePredicted", "critical", "drive 1 E:", false},
        {0, (1u << 26) | (1u << 4), "DriveFailurePredicted", "", "drive 1 E:", true},
        {3, 0, "SystemTemperatureCritical", "critical", "system", false},
        {5, 0, "CoverRemoved", "warning", "cover", false},
        {6, (3u << 24) | (1u << 16) | (2u << 8) | 8, "ScsiDriveStatusChanged", "warning",
         "SCSI controller 2 bus 1 target 3", false},
        {8, 0xFFFFFFFFu, "ExcessiveEccErrors", "warning", "memory", false},
        {10, (1u << 16) | 5, "MonitorThermalFault", "warning", "monitor 1", false},
        {15, 1, "CpuCorrectableErrors", "warning", "CPU 1", false},
        {18, 0, "BatteryDegraded", "warning", "battery 1", false},
        {17, 0, "BatteryDegraded", "", "battery 1", true},
        {23, 0, "PcCardTemperatureCritical", "critical", "PC Card slot 0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto a = AlertOfNotice(c.type, c.value, "", "pc7", "NRVPC7");
        ASSERT_TRUE(a);
        // Compares the whole label set, so an extra label fails too. Alertmanager tells alerts
        // apart by their labels, and an added one would make a different alert.
        EXPECT_EQ(a->labels, json({{"alertname", c.alertname},
                                   {"severity", c.severity},
                                   {"machine", "pc7"},
                                   {"computer", "NRVPC7"},
                                   {"item", c.item}}));
        EXPECT_EQ(a->resolves, c.resolves);
    }
    // One return to normal can end several alerts: type 17 names all three battery alerts, not
    // just the one whose name it carries.
    EXPECT_EQ(
        AlertOfNotice(17, 0, "", "m", "c")->ends,
        (std::vector<std::string>{"BatteryDegraded", "BatteryChargeFailure", "BatteryFailed"}));
    // The notice's text goes into the annotations, which do not take part in an alert's identity.
    EXPECT_EQ(AlertOfNotice(12, 0, "Soquete 1: trocado", "m", "c")->annotations["text"],
              "Soquete 1: trocado");
    for (std::uint32_t none : {4u, 13u, 24u, 100u})
        EXPECT_FALSE(AlertOfNotice(none, 0, "", "m", "c"));
}

TEST(AlertPush, OnlyPlainHttpAddressesAreTaken) {
    // A port, a path prefix and a bare host are each accepted. The reason argument may be left
    // out, as here.
    for (const char* good :
         {"http://127.0.0.1:9093", "http://am.example:9093/prefix/", "http://am"})
        EXPECT_TRUE(snmpagent::IsAlertmanagerUrl(good)) << good;
    // Refused in turn for the scheme (twice), a missing host, a space, a missing scheme and a
    // query. Each refusal must also fill in a reason.
    for (const char* bad : {"https://am:9093", "ftp://am", "http://", "http://a b",
                            "127.0.0.1:9093", "http://am:9093?x=1"}) {
        std::string why;
        EXPECT_FALSE(snmpagent::IsAlertmanagerUrl(bad, &why)) << bad;
        EXPECT_FALSE(why.empty());
    }
    // The empty piece between the two commas is dropped and does not become an empty address.
    EXPECT_EQ(snmpagent::SplitAlertmanagerUrls("http://a:1,,http://b:2"),
              (std::vector<std::string>{"http://a:1", "http://b:2"}));
}

// Runs its tests against a real Alertmanager, and skips them with the reason when none can be
// started.
class AlertPushToAlertmanager : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = nrvtest::WhyNoAlertmanager();
        if (!why.empty()) GTEST_SKIP() << why;
        dir_ = nrvtest::MakeTempDir("nrv-am");
    }
    void TearDown() override {
        // TearDown runs after a skip as well, and then dir_ was never set.
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // A quick retry, so that a test waits for seconds at most.
    static snmpagent::PushTiming Quick() {
        snmpagent::PushTiming t;
        t.firstRetry = std::chrono::milliseconds(50);
        t.mostBetweenRetries = std::chrono::milliseconds(400);
        return t;
    }
    // Gives the first alert of that name, or a JSON null when there is none, which the callers
    // test with is_null.
    static json WithAlertname(const json& alerts, const std::string& name) {
        for (const auto& a : alerts)
            if (a["labels"]["alertname"] == name) return a;
        return nullptr;
    }

    // Built before a test's pusher and destroyed after it, so the counts have a place for as long
    // as the pusher lives.
    nrvtest::TestMachine machine_;  // where the counts go
    std::filesystem::path dir_;
};

TEST_F(AlertPushToAlertmanager, APushedAlertIsReadBackAndEndsOnBackToNormal) {
    // Declared before the pusher, so that it is destroyed after it.
    nrvtest::Alertmanager am(dir_, nrvtest::FreeTcpPort());
    AlertPusher pusher({am.Url()}, "pc1", "NRVPC1", Quick());
    pusher.Offer(1, (1u << 26) | (1u << 4), "");
    pusher.Offer(18, 0, "");
    json drive;
    // Offer does not wait for delivery, and the two alerts may arrive at different times, so the
    // wait is for both. The drive alert is kept for the checks below.
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] {
            drive = WithAlertname(am.Alerts(), "DriveFailurePredicted");
            return !drive.is_null() && !WithAlertname(am.Alerts(), "BatteryDegraded").is_null();
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(drive["labels"], json({{"alertname", "DriveFailurePredicted"},
                                     {"severity", "critical"},
                                     {"machine", "pc1"},
                                     {"computer", "NRVPC1"},
                                     {"item", "drive 1 E:"}}));
    EXPECT_EQ(drive["annotations"]["summary"], "drive failure predicted");
    EXPECT_EQ(drive["status"]["state"], "active");

    pusher.Offer(0, (1u << 26) | (1u << 4), "");  // the drive is back to normal
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] { return WithAlertname(am.Alerts(), "DriveFailurePredicted").is_null(); },
        std::chrono::seconds(20)));
    // The end of the drive alert must leave alerts of other items alone.
    EXPECT_FALSE(WithAlertname(am.Alerts(), "BatteryDegraded").is_null()) << "still firing";
    EXPECT_EQ(am.Received("resolved"), 1);
    EXPECT_EQ(am.Received("firing"), 2);
    // The pusher's own counts are written apart from what Alertmanager has received and may come a
    // little later, hence another wait.
    ASSERT_TRUE(nrvtest::WaitUntil([] { return nrvpeer::ReadPushCounts()["resolved"] == 1; },
                                   std::chrono::seconds(5)));
    EXPECT_EQ(nrvpeer::ReadPushCounts()["firing"], 2);
    pusher.Offer(0, 0x7, "");  // a drive with nothing firing: nothing to end
}

TEST_F(AlertPushToAlertmanager, AlertsWaitWhileAlertmanagerIsAwayAndGoWhenItComes) {
    // The port is picked before anything listens on it, so the pusher's address is already right
    // when Alertmanager starts there later.
    const std::uint16_t port = nrvtest::FreeTcpPort();
    AlertPusher pusher({"http://127.0.0.1:" + std::to_string(port)}, "pc2", "NRVPC2", Quick());
    pusher.Offer(15, 1, "");  // returns at once: nobody listens
    // Two failures show that the alert was kept and tried again after the first one.
    ASSERT_TRUE(nrvtest::WaitUntil([] { return nrvpeer::ReadPushCounts()["failed"] >= 2; },
                                   std::chrono::seconds(20)))
        << "tried, and tried again";
    nrvtest::Alertmanager am(dir_, port);
    ASSERT_TRUE(nrvtest::WaitUntil(
        [&] { return !WithAlertname(am.Alerts(), "CpuCorrectableErrors").is_null(); },
        std::chrono::seconds(20)));
    // Failed tries never reached Alertmanager, so exactly one firing alert is expected there
    // however many tries came before.
    EXPECT_EQ(am.Received("firing"), 1) << "sent once it took it";
    EXPECT_EQ(nrvpeer::ReadPushCounts().count("dropped"), 0u);
}

}  // namespace
