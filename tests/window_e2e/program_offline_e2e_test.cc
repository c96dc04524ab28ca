// The real program's main window when its panel cannot be reached at first:
// the offline page takes over and its retry reaches the panel address as
// soon as the server answers.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/url/url.h"
#include "tests/app_e2e/program_run.h"
#include "tests/e2e/support/fake_site.h"

namespace orvek::app::e2e {
namespace {

using nlohmann::json;
using orvek::e2e::FakeSite;
using orvek::e2e::SiteRequest;
using orvek::e2e::SiteResponse;

const std::string kHost = ORVEK_WEB_HOST;

// Accepts connections on 127.0.0.1:`port` and resets each one at once, as a
// server that is down makes a navigation fail; counts them.
class ResettingListener {
 public:
  explicit ResettingListener(int port) {
    // Close-on-exec: the program started later must not hold the port.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 16) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        linger reset{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(client);
        last_ = std::chrono::steady_clock::now().time_since_epoch().count();
        ++accepted_;
      }
    });
  }
  ~ResettingListener() { stop(); }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool listening() const { return fd_ >= 0; }
  int accepted() const { return accepted_; }
  // Waits until a connection came and then none for `quiet`.
  bool wait_for_attempts(std::chrono::milliseconds quiet) const {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      auto since = std::chrono::steady_clock::now().time_since_epoch().count() - last_.load();
      if (accepted_ > 0 && std::chrono::steady_clock::duration(since) > quiet) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  int fd_ = -1;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::atomic<std::chrono::steady_clock::rep> last_{0};
};

TEST(ProgramOffline, RetryReachesThePanelAddressOnceTheServerAnswers) {
  if (!orvek::e2e::in_sandbox()) GTEST_SKIP() << "runs inside scripts/e2e-sandbox only";
  // A panel address given on the command line, on another port of the panel
  // host, with characters that the page's script must keep inside its string.
  const std::string panel =
      "https://" + kHost + ":8443/app/ternavo?standalone=1&x=</script>&y=\"q\"";
  auto serialised = platform::url::Url::parse(panel);
  ASSERT_TRUE(serialised);

  ResettingListener down(8443);
  ASSERT_TRUE(down.listening());
  ProgramRun program({panel}, {{"ORVEK_SHARED_SIGNIN", "0"}});
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(down.wait_for_attempts(std::chrono::milliseconds(1500)))
      << "the main window never tried the panel address\n"
      << program.log();
  down.stop();

  // Now the server answers; only the offline page's retry can ask it again.
  auto site = FakeSite::start("127.0.0.1", 8443);
  ASSERT_TRUE(site) << site.error();
  (*site)->handle(kHost, "/report", [](const SiteRequest&) {
    return SiteResponse{204, "text/plain", "", {}};
  });
  (*site)->page(kHost, "/app/ternavo",
                std::string("<!doctype html>") + kReportHelper +
                    "<script>report({kind: 'panel', href: location.href,"
                    " panel: window.__OV_PANEL_URL});</script>");
  auto found = wait_for_reports(**site, 1, kind_is("panel"), std::chrono::seconds(40));
  ASSERT_EQ(found.size(), 1u) << program.log();
  EXPECT_EQ(found[0]["href"], serialised->href());
  EXPECT_EQ(found[0]["panel"], panel);
  bool asked = false;
  for (const auto& request : (*site)->requests()) {
    if (request.path == "/app/ternavo") {
      asked = true;
      EXPECT_EQ("?" + request.query, serialised->search()) << "the query reaches the server whole";
    }
  }
  EXPECT_TRUE(asked);
}

// The panel page heads for a host that does not resolve; the offline page
// then brings the main window back to the panel address (not to the address
// that failed).
TEST(ProgramOffline, UnknownHostGivesWayToThePanelAddress) {
  if (!orvek::e2e::in_sandbox()) GTEST_SKIP() << "runs inside scripts/e2e-sandbox only";
  auto site = FakeSite::start();
  ASSERT_TRUE(site) << site.error();
  (*site)->handle(kHost, "/report", [](const SiteRequest&) {
    return SiteResponse{204, "text/plain", "", {}};
  });
  std::atomic<int> served{0};
  (*site)->handle(kHost, "/app/ternavo", [&](const SiteRequest&) {
    std::string leave =
        ++served == 1 ? ".then(function () { location.href = 'https://unknown.orvek.example/x'; })"
                      : "";
    return SiteResponse{200,
                        "text/html; charset=utf-8",
                        std::string("<!doctype html>") + kReportHelper +
                            "<script>report({kind: 'panel', href: location.href})" + leave +
                            ";</script>",
                        {}};
  });
  ProgramRun program({}, {{"ORVEK_SHARED_SIGNIN", "0"}});
  auto found = wait_for_reports(**site, 2, kind_is("panel"), std::chrono::seconds(40));
  ASSERT_EQ(found.size(), 2u) << program.log();
  const std::string panel = "https://" + kHost + "/app/ternavo?standalone=1&sv=1.0.0.13";
  EXPECT_EQ(found[0]["href"], panel);
  EXPECT_EQ(found[1]["href"], panel) << "the retry loads the panel address, query whole";
}

}  // namespace
}  // namespace orvek::app::e2e
