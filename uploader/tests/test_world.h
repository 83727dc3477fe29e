// What the uploader's tests share: a fake hosting server in a temporary
// folder, a client that trusts it, and packages of known bytes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/base/paths.h"
#include "uploader/accounts.h"
#include "uploader/hosting_client.h"
#include "uploader/testing/fake_hosting_server.h"

namespace uploader {
inline void PrintTo(const SavedAccount& a, std::ostream* os) {
  *os << "{" << a.server << ", " << a.user << ", " << a.password << "}";
}
}  // namespace uploader

namespace uploader::testing {

namespace fs = std::filesystem;

inline constexpr std::chrono::milliseconds kLimit{60000};  // a safety bound on every wait

// A file of size pseudo-random bytes.
inline fs::path MakePackage(const fs::path& file, std::size_t size, unsigned seed = 7) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

inline std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry under folder (recursive), for "nothing left behind".
inline std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(folder, ec))
    out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

struct ServerWorld {
  explicit ServerWorld(bool tls = false)
      : server({tls, root.path() / "server", true, Namespaces{}}) {}
  plx::TempDir root;
  FakeHostingServer server;
  std::string Url() const { return server.Url(); }
  HostingClient Client() const {
    plx::soap::Limits limits;
    limits.caFile = server.CaFile().string();
    return HostingClient(Namespaces{}, limits);
  }
};

}  // namespace uploader::testing
