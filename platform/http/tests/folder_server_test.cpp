// The folder server as a browser meets it: real requests over a socket to
// 127.0.0.1, raw paths as an attacker would write them.
#include "platform/http/folder_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/base/clock.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"

namespace plx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Reply {
  int status = 0;
  std::string head;  // the status line and headers, lower case
  std::string body;
};

// Sends one request as written and reads the reply to its end.
Reply Request(int port, const std::string& method, const std::string& path,
              const std::string& host = "", const std::string& headers = "") {
  Reply reply;
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return reply;
  timeval limit{5, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(s);
    return reply;
  }
  const std::string text = method + " " + path + " HTTP/1.1\r\nHost: " +
                           (host.empty() ? "127.0.0.1:" + std::to_string(port) : host) + "\r\n" +
                           headers + "Connection: close\r\n\r\n";
  ::send(s, text.data(), text.size(), MSG_NOSIGNAL);
  std::string all;
  char buf[65536];
  for (ssize_t n; (n = ::recv(s, buf, sizeof buf, 0)) > 0;) all.append(buf, static_cast<size_t>(n));
  ::close(s);
  const size_t end = all.find("\r\n\r\n");
  if (end == std::string::npos || all.size() < 12) return reply;
  reply.status = std::stoi(all.substr(9, 3));
  reply.head = ToLowerAscii(all.substr(0, end));
  reply.body = all.substr(end + 4);
  return reply;
}

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

class FolderServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = root.path() / "site";
    Write(folder / "player.html", "<html>page</html>");
    Write(folder / "ruffle" / "ruffle.js", "js");
    Write(folder / "ruffle" / "core.wasm", std::string("\0asm", 4));
    Write(folder / "player" / "player.swf", "FWS");
    Write(folder / "data" / "presentation.xml", "<Presentation/>");
    Write(folder / "players 5.0" / "a b.html", "spaced");
    Write(folder / ".hidden", "hidden");
    Write(root.path() / "secret.txt", "secret");
    fs::create_symlink(root.path() / "secret.txt", folder / "out.txt");
    fs::create_directory_symlink(root.path(), folder / "up");
    fs::create_symlink("player.html", folder / "inside.html");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    auto started = FolderServer::Start(folder);
    ASSERT_TRUE(started) << started.Reason();
    server = std::move(*started);
    port = server->Port();
    ASSERT_GT(port, 0);
  }

  TempDir root;
  fs::path folder;
  std::unique_ptr<FolderServer> server;
  int port = 0;
};

TEST_F(FolderServerTest, ServesTheFolderFilesWithTheirTypes) {
  const struct {
    const char* path;
    const char* type;
    std::string body;
  } cases[] = {
      {"/player.html", "text/html", "<html>page</html>"},
      {"/ruffle/ruffle.js", "text/javascript", "js"},
      {"/ruffle/core.wasm", "application/wasm", std::string("\0asm", 4)},
      {"/player/player.swf", "application/x-shockwave-flash", "FWS"},
      {"/data/presentation.xml", "text/xml", "<Presentation/>"},
      {"/players%205.0/a%20b.html", "text/html", "spaced"},
      {"/data/presentation.xml?nocache=1", "text/xml", "<Presentation/>"},
  };
  for (const auto& c : cases) {
    const Reply r = Request(port, "GET", c.path);
    EXPECT_EQ(r.status, 200) << c.path;
    EXPECT_THAT(r.head, HasSubstr(std::string("content-type: ") + c.type)) << c.path;
    EXPECT_THAT(r.head, HasSubstr("x-content-type-options: nosniff")) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
  }
  const Reply head = Request(port, "HEAD", "/player.html");
  EXPECT_EQ(head.status, 200);
  EXPECT_THAT(head.head, HasSubstr("content-length: 17"));
  EXPECT_EQ(head.body, "");
}

TEST_F(FolderServerTest, RefusesEverythingButRegularFilesInTheFolder) {
  for (const char* path : {"/",
                           "/missing.html",
                           "/data",
                           "/data/",
                           "/../secret.txt",
                           "/data/../../secret.txt",
                           "/%2e%2e/secret.txt",
                           "/%2E%2E/secret.txt",
                           "/data/%2e%2e/%2e%2e/secret.txt",
                           "/..%2fsecret.txt",
                           "/data%2f..%2f..%2fsecret.txt",
                           "/%2fetc/passwd",
                           "//etc/passwd",
                           "/player.html%00.png",
                           "/player.html%",
                           "/player.html%zz",
                           "/.hidden",
                           "/%2ehidden",
                           "/out.txt",
                           "/up/secret.txt",
                           "/inside.html",
                           "/fifo",
                           "/data//presentation.xml",
                           "/./player.html",
                           "player.html"}) {
    const Reply r = Request(port, "GET", path);
    EXPECT_EQ(r.status, 404) << path;
    EXPECT_THAT(r.body, ::testing::Not(HasSubstr("secret"))) << path;
  }
}

TEST_F(FolderServerTest, IsReadOnlyAndAnswersOnlyItsOwnName) {
  for (const char* method : {"POST", "PUT", "DELETE"}) {
    const Reply r = Request(port, method, "/player.html");
    EXPECT_EQ(r.status, 405) << method;
    EXPECT_THAT(r.head, HasSubstr("allow: get, head")) << method;
  }
  EXPECT_EQ(Request(port, "GET", "/player.html", "localhost:" + std::to_string(port)).status, 200);
  // A page whose own name was pointed at 127.0.0.1 sends that name.
  EXPECT_EQ(Request(port, "GET", "/player.html", "attacker.example:" + std::to_string(port)).status,
            403);
  EXPECT_EQ(Request(port, "GET", "/player.html", "127.0.0.1:1").status, 403);
}

TEST_F(FolderServerTest, AddressesAreOnLoopbackAndEncoded) {
  const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
  EXPECT_EQ(server->Address(), base);
  EXPECT_EQ(server->Address("player.html"), base + "player.html");
  EXPECT_EQ(server->Address("players 5.0/a b.html"), base + "players%205.0/a%20b.html");
  EXPECT_EQ(
      Request(port, "GET", server->Address("players 5.0/a b.html").substr(base.size() - 1)).body,
      "spaced");
}

TEST_F(FolderServerTest, RemembersWhenTheLastRequestCame) {
  FakeClock clock;
  SetDefaultClock(&clock);
  const auto restore = ScopeExit([] { SetDefaultClock(nullptr); });
  clock.Advance(std::chrono::milliseconds(1000));
  Request(port, "GET", "/missing");
  EXPECT_EQ(server->LastRequest(), clock.Steady());
  clock.Advance(std::chrono::milliseconds(20));
  EXPECT_EQ(server->LastRequest() + std::chrono::milliseconds(20), clock.Steady());
  Request(port, "HEAD", "/player.html");
  EXPECT_EQ(server->LastRequest(), clock.Steady());
}

TEST_F(FolderServerTest, FaviconIsNoContentWhenTheFolderHasNone) {
  const Reply none = Request(port, "GET", "/favicon.ico");
  EXPECT_EQ(none.status, 204);
  EXPECT_EQ(none.body, "");
  Write(folder / "favicon.ico", "icon");
  const Reply icon = Request(port, "GET", "/favicon.ico");
  EXPECT_EQ(icon.status, 200);
  EXPECT_EQ(icon.body, "icon");
  EXPECT_THAT(icon.head, HasSubstr("content-type: image/vnd.microsoft.icon"));
}

// A compressed twin beside a file is sent in its place to a browser that
// takes its encoding, with the original's type; the twin's rules are the
// file's (a link in its place is not followed).
TEST_F(FolderServerTest, SendsTheCompressedTwinTheBrowserAccepts) {
  Write(folder / "ruffle" / "core.wasm.gz", "gzipped");
  Write(folder / "ruffle" / "core.wasm.br", "brotli");
  Write(folder / "ruffle" / "ruffle.js.gz", "gzipped js");
  fs::create_symlink(root.path() / "secret.txt", folder / "data" / "presentation.xml.gz");
  const std::string wasm("\0asm", 4);
  const struct {
    const char* path;
    const char* accept;  // the Accept-Encoding header, "" none
    std::string body;
    const char* encoding;  // "" none
  } cases[] = {
      {"/ruffle/core.wasm", "gzip, deflate", "gzipped", "gzip"},
      {"/ruffle/core.wasm", "gzip, deflate, br", "brotli", "br"},
      {"/ruffle/core.wasm", "br;q=0, gzip", "gzipped", "gzip"},
      {"/ruffle/core.wasm", "*", "brotli", "br"},
      {"/ruffle/core.wasm", "gzip;q=0", wasm, ""},
      {"/ruffle/core.wasm", "", wasm, ""},
      {"/ruffle/core.wasm", "identity", wasm, ""},
      {"/ruffle/ruffle.js", "gzip, br", "gzipped js", "gzip"},
      {"/player.html", "gzip, br", "<html>page</html>", ""},
      {"/data/presentation.xml", "gzip", "<Presentation/>", ""},
  };
  for (const auto& c : cases) {
    const std::string header =
        *c.accept ? std::string("Accept-Encoding: ") + c.accept + "\r\n" : "";
    const Reply r = Request(port, "GET", c.path, "", header);
    EXPECT_EQ(r.status, 200) << c.path << " " << c.accept;
    EXPECT_EQ(r.body, c.body) << c.path << " " << c.accept;
    if (*c.encoding) {
      EXPECT_THAT(r.head, HasSubstr(std::string("content-encoding: ") + c.encoding)) << c.accept;
    } else {
      EXPECT_THAT(r.head, ::testing::Not(HasSubstr("content-encoding")))
          << c.path << " " << c.accept;
    }
    EXPECT_THAT(r.head, HasSubstr("vary: accept-encoding")) << c.path;
    EXPECT_THAT(r.head,
                HasSubstr(std::string("content-type: ") + std::string(ContentTypeFor(c.path))))
        << c.path;
  }
}

// The header's value in a reply's head ("" when it has none).
std::string Header(const Reply& r, const std::string& name) {
  const size_t at = r.head.find("\r\n" + name + ": ");
  if (at == std::string::npos) return "";
  const size_t from = at + name.size() + 4;
  return r.head.substr(from, r.head.find("\r\n", from) - from);
}

// What a browser got it may keep: a revalidation of an unchanged file costs a
// "304 Not Modified" without the file, and a file written again is sent again;
// a file the caller names unchanging is kept without asking.
TEST(FolderServer, LetsTheBrowserKeepWhatItGot) {
  TempDir root;
  Write(root.path() / "player.html", "<html>page</html>");
  Write(root.path() / "ruffle" / "0123456789abcdef.wasm", "wasm");
  Write(root.path() / "ruffle" / "0123456789abcdef.wasm.gz", "gzipped");
  auto started = FolderServer::Start(root.path(), "", [](std::string_view path) {
    return path == "ruffle/0123456789abcdef.wasm";
  });
  ASSERT_TRUE(started) << started.Reason();
  const int port = (*started)->Port();
  const auto get = [&](const std::string& path, const std::string& headers = "") {
    return Request(port, "GET", path, "", headers);
  };

  const Reply page = get("/player.html");
  const std::string tag = Header(page, "etag");
  ASSERT_THAT(tag, StartsWith("\"")) << page.head;
  EXPECT_EQ(Header(page, "cache-control"), "no-cache");
  EXPECT_THAT(Header(page, "last-modified"), ::testing::EndsWith(" gmt"));
  const struct {
    const char* what;
    std::string ifNoneMatch;
    int status;
  } cases[] = {
      {"its tag", tag, 304},
      {"a weak form of its tag", "W/" + tag, 304},
      {"its tag among others", "\"x\", " + tag, 304},
      {"any tag", "*", 304},
      {"another tag", "\"x\"", 200},
  };
  for (const auto& c : cases) {
    const Reply r = get("/player.html", "If-None-Match: " + c.ifNoneMatch + "\r\n");
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.body, c.status == 304 ? "" : "<html>page</html>") << c.what;
    EXPECT_EQ(Header(r, "etag"), tag) << c.what;
  }
  // Written again (a publish into the same folder): a new tag, the new page.
  Write(root.path() / "player.html", "<html>new page</html>");
  const Reply again = get("/player.html", "If-None-Match: " + tag + "\r\n");
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body, "<html>new page</html>");
  EXPECT_NE(Header(again, "etag"), tag);

  // The unchanging file, sent plain or as its twin, each with a tag of its own.
  const Reply plain = get("/ruffle/0123456789abcdef.wasm");
  const Reply twin = get("/ruffle/0123456789abcdef.wasm", "Accept-Encoding: gzip\r\n");
  for (const Reply* r : {&plain, &twin})
    EXPECT_EQ(Header(*r, "cache-control"), "public, max-age=31536000, immutable");
  EXPECT_EQ(twin.body, "gzipped");
  EXPECT_NE(Header(plain, "etag"), Header(twin, "etag"));
  EXPECT_EQ(get("/ruffle/0123456789abcdef.wasm",
                "Accept-Encoding: gzip\r\nIf-None-Match: " + Header(plain, "etag") + "\r\n")
                .status,
            200);
}

TEST(FolderServer, RootLeadsToTheStartPage) {
  TempDir root;
  Write(root.path() / "players 5.0" / "a b.html", "spaced");
  auto started = FolderServer::Start(root.path(), "players 5.0/a b.html");
  ASSERT_TRUE(started) << started.Reason();
  const int port = (*started)->Port();
  const Reply r = Request(port, "GET", "/");
  EXPECT_EQ(r.status, 302);
  EXPECT_THAT(r.head, HasSubstr("location: /players%205.0/a%20b.html"));
  EXPECT_EQ(Request(port, "GET", "/players%205.0/a%20b.html").body, "spaced");
  // Only the root itself: a folder's own root is no page.
  EXPECT_EQ(Request(port, "GET", "/players%205.0/").status, 404);
}

TEST(FolderServer, AcceptedEncodings) {
  const struct {
    const char* header;
    const char* coding;
    bool accepted;
  } cases[] = {
      {"gzip", "gzip", true},
      {"GZIP", "gzip", true},
      {"deflate, gzip", "gzip", true},
      {"gzip;q=0.5", "gzip", true},
      {"gzip; q=0", "gzip", false},
      {"gzip;q=0.000", "gzip", false},
      {"*", "br", true},
      {"*;q=0", "br", false},
      {"gzip, deflate", "br", false},
      {"", "gzip", false},
      {"xgzip", "gzip", false},
      {"br;q=1.0", "br", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AcceptsEncoding(c.header, c.coding), c.accepted) << c.header << " " << c.coding;
}

TEST(FolderServer, StartFailsForAFolderThatIsNot) {
  TempDir root;
  const auto r = FolderServer::Start(root.path() / "none");
  ASSERT_FALSE(r);
  EXPECT_THAT(r.Reason(), HasSubstr("cannot open the folder"));
}

TEST(FolderServer, ContentTypes) {
  EXPECT_EQ(ContentTypeFor("PLAYER.HTML"), "text/html");
  EXPECT_EQ(ContentTypeFor("x.wasm"), "application/wasm");
  EXPECT_EQ(ContentTypeFor("slide1.swf"), "application/x-shockwave-flash");
  EXPECT_EQ(ContentTypeFor("tsyplexivo"), "application/octet-stream");
  EXPECT_EQ(ContentTypeFor(".js"), "application/octet-stream");
}

}  // namespace
}  // namespace plx
