// A pyftpdlib server (python3-pyftpdlib) on 127.0.0.1 for the FTP tests.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/base/paths.h"
#include "platform/base/textfile.h"
#include "platform/process/process.h"

namespace tsy::publish_tests {

namespace fs = std::filesystem;

// A pyftpdlib server on 127.0.0.1 serving root for user "ann", password
// "secret"; the port it took is written to a file.
class LoopbackFtp {
 public:
  LoopbackFtp() {
    fs::create_directories(folder.path() / "root" / "site");
    const std::filesystem::path portFile = folder.path() / "port";
    const std::string script =
        "import sys\n"
        "from pyftpdlib.authorizers import DummyAuthorizer\n"
        "from pyftpdlib.handlers import FTPHandler\n"
        "from pyftpdlib.servers import FTPServer\n"
        "a = DummyAuthorizer()\n"
        "a.add_user('ann', 'secret', sys.argv[1], perm='elradfmw')\n"
        "h = FTPHandler\n"
        "h.authorizer = a\n"
        "s = FTPServer(('127.0.0.1', 0), h)\n"
        "open(sys.argv[2], 'w').write(str(s.address[1]))\n"
        "s.serve_forever()\n";
    plx::ProcessRequest r;
    // Debian's interpreter, where python3-pyftpdlib is installed.
    r.argv = {"/usr/bin/python3", "-c", script, (folder.path() / "root").string(),
              portFile.string()};
    const plx::ProcessResult started = runner.Start(r);
    pid = started.pid;
    // Until it listens, however busy the machine (a minute at most).
    for (int i = 0; i < 1200 && port == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      port = std::atoi(plx::ReadTextFile(portFile).value_or("0").c_str());
    }
  }
  ~LoopbackFtp() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  std::filesystem::path Site() const { return folder.path() / "root" / "site"; }

  plx::TempDir folder;
  plx::LinuxProcessRunner runner;
  int pid = 0;
  int port = 0;
};

}  // namespace tsy::publish_tests
