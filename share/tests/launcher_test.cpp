// The folder's launcher (tsyplexivo) where Tessaly Plexivo is not installed:
// it prints the address it serves before anything else (a viewer without a
// browser that opens learns where the presentation is) and serves the folder
// as `plexivo view` does. The desktop's opener is a stand-in on PATH that asks
// the server what a browser would, notes the answers, and then stops the
// launcher as Ctrl-C does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "platform/base/paths.h"
#include "platform/process/process.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Asks each request of the table, writes "<path> <status> <headers…>" per
// answer, then interrupts the launcher's server (its parent).
constexpr const char* kOpener = R"(#!/usr/bin/env python3
import http.client, os, signal, sys, urllib.parse
u = urllib.parse.urlparse(sys.argv[1])
def ask(path, headers={}, host=None):
    c = http.client.HTTPConnection(u.hostname, u.port)
    c.putrequest('GET', path, skip_host=True, skip_accept_encoding=True)
    c.putheader('Host', host or u.netloc)
    for k, v in headers.items(): c.putheader(k, v)
    c.endheaders()
    r = c.getresponse()
    body = r.read()
    h = lambda name: r.getheader(name) or '-'
    return r.status, h('ETag'), '%s %d %s %s %s %s %s %d' % (
        path, r.status, h('Content-Type'), h('Content-Encoding'), h('Cache-Control'),
        h('Location'), 'etag' if r.getheader('ETag') else '-', len(body))
lines = []
lines.append(ask('/')[2])
status, tag, line = ask('/player.html')
lines.append(line)
lines.append(ask('/player.html', {'If-None-Match': tag})[2])
lines.append(ask('/ruffle/826bb0938097485a2c9d.wasm', {'Accept-Encoding': 'gzip, br'})[2])
lines.append(ask('/ruffle/826bb0938097485a2c9d.wasm')[2])
for path in ['/ruffle/', '/.hidden', '/out.txt', '/../secret.txt', '/%2e%2e/secret.txt',
             '/data//presentation.xml', '/favicon.ico']:
    lines.append(ask(path)[2])
lines.append('other host ' + ask('/player.html', host='attacker.example:%d' % u.port)[2])
with open(os.environ['ANSWERS'], 'w') as out:
    out.write('\n'.join(lines) + '\n')
os.kill(os.getppid(), signal.SIGINT)
)";

TEST(Launcher, PrintsItsAddressAndServesTheFolderAsPlexivoViewDoes) {
  plx::TempDir root;
  const fs::path folder = root.path() / "Deck";
  fs::create_directories(folder);
  fs::copy_file(fs::path(PLX_SHARE_DIR) / "tessaly-plexivo" / "tsyplexivo", folder / "tsyplexivo");
  fs::permissions(folder / "tsyplexivo", fs::perms::owner_all);
  Write(folder / "player.html", "<html>page</html>");
  Write(folder / "ruffle" / "826bb0938097485a2c9d.wasm", std::string("\0asm", 4));
  Write(folder / "ruffle" / "826bb0938097485a2c9d.wasm.gz", "gzipped");
  Write(folder / "data" / "presentation.xml", "<Presentation/>");
  Write(folder / ".hidden", "hidden");
  Write(root.path() / "secret.txt", "secret");
  fs::create_symlink(root.path() / "secret.txt", folder / "out.txt");
  const fs::path bin = root.path() / "bin";
  Write(bin / "xdg-open", kOpener);
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);

  plx::ProcessRequest r;
  r.argv = {(folder / "tsyplexivo").string(), "OPEN", "player.html"};
  r.workingDir = root.path();
  // No plexivo on PATH: the launcher's own server.
  r.env = {{"PATH", bin.string() + ":/usr/bin:/bin"},
           {"ANSWERS", (root.path() / "answers.txt").string()}};
  r.timeLimit = std::chrono::seconds(90);
  const plx::ProcessResult ran = plx::LinuxProcessRunner().Run(r);
  ASSERT_TRUE(ran.Succeeded()) << plx::ToString(ran.status) << " " << ran.err;
  EXPECT_TRUE(std::regex_match(ran.out, std::regex(R"(http://127\.0\.0\.1:[0-9]+/player\.html\n)")))
      << ran.out;
  EXPECT_THAT(ran.err, HasSubstr("tsyplexivo: serving " + folder.string()));

  std::ifstream in(root.path() / "answers.txt");
  std::vector<std::string> answers;
  for (std::string line; std::getline(in, line);) answers.push_back(line);
  EXPECT_EQ(answers, (std::vector<std::string>{
                         "/ 302 - - - /player.html - 0",
                         "/player.html 200 text/html - no-cache - etag 17",
                         "/player.html 304 - - no-cache - etag 0",
                         "/ruffle/826bb0938097485a2c9d.wasm 200 application/wasm gzip public, "
                         "max-age=31536000, immutable - etag 7",
                         "/ruffle/826bb0938097485a2c9d.wasm 200 application/wasm - public, "
                         "max-age=31536000, immutable - etag 4",
                         "/ruffle/ 404 text/plain - - - - 10",
                         "/.hidden 404 text/plain - - - - 10",
                         "/out.txt 404 text/plain - - - - 10",
                         "/../secret.txt 404 text/plain - - - - 10",
                         "/%2e%2e/secret.txt 404 text/plain - - - - 10",
                         "/data//presentation.xml 404 text/plain - - - - 10",
                         "/favicon.ico 204 text/plain - - - - 0",
                         "other host /player.html 403 text/plain - - - - 16",
                     }))
      << ran.err;
}

}  // namespace
