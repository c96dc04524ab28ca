// A sign-in client with the production settings whose connections to the web
// host go to the loopback test server, trusting that server's CA.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "build_settings.h"
#include "shared-signin/src/net/http_client.h"
#include "tests/http/https_test_server.h"

namespace orvek::shared_signin::net {

class ApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::http::ClientOptions options = signin_client_options();
    options.ca_file = server_.ca_file();
    options.connect_to = {std::string(build::kWebHost) +
                          ":443:127.0.0.1:" + std::to_string(server_.port())};
    auto made = platform::http::Client::create(std::move(options));
    ASSERT_TRUE(made.has_value());
    client_ = std::move(*made);
  }

  void answer(const std::string& path, int status, std::string body) {
    server_.answer(path, {.status = status, .body = std::move(body)});
  }

  orvek::testing::HttpsTestServer server_;
  std::unique_ptr<platform::http::Client> client_;
};

}  // namespace orvek::shared_signin::net
