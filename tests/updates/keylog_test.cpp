// SSLKEYLOGFILE must not make the launcher write TLS session secrets. The variable is read when
// the TLS library starts, so this program sets it before anything else runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dev_paths.hpp"
#include "support/loopback.hpp"
#include "platform/net/http.hpp"
#include "platform/settings.hpp"
#include "support/temp_dir.hpp"

namespace {

std::filesystem::path key_log() {
  static const TempDir folder("keylog");
  return folder / "keys";
}

TEST(ClientSecrets, NoSessionKeysAreLoggedEvenWhenAsked) {
  test_updates::HttpsServer server;
  server.routes().Get("/status", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{}", "application/json");
  });
  server.start();
  Settings settings = build_settings();
  settings.service_origin = server.origin();
  settings.trust_root = test_updates::dev_ca().pem();
  auto client = net::ServiceClient::create(settings);
  ASSERT_TRUE(client);
  net::Request request;
  request.url = server.origin() + "/status";
  auto answer = client->fetch(request, 1024);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  std::error_code ec;
  const auto size = std::filesystem::file_size(key_log(), ec);
  EXPECT_TRUE(ec || size == 0) << "TLS secrets were written to " << key_log();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SSLKEYLOGFILE", key_log().c_str(), 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
