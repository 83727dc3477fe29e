// FTP publishing with libcurl: the staging folder (every file, its folders
// made on the server) or the package, sent under the server's initial folder
// in a folder named after the title. The password comes from the secret
// store and is never traced. The outcome is libcurl's own result.
#include <curl/curl.h>

#include <cstdio>

#include "engine/publish/run.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

// Owns the open file, so both the end of a loop pass and an early break close it. A copy would
// close the same handle twice.
struct CurlFile {
  FILE* f = nullptr;
  ~CurlFile() {
    if (f) std::fclose(f);
  }
};

// libcurl's read callback: the count returned is taken as bytes, which fits because libcurl passes
// a size of 1. Zero ends the upload.
size_t ReadFrom(char* buffer, size_t size, size_t count, void* file) {
  return std::fread(buffer, size, count, static_cast<FILE*>(file));
}

// Reports every byte as taken; a smaller count would make libcurl abort the listing with a write
// error.
size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

// Each path component percent-encoded for the address.
std::string UrlPath(CURL* curl, const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    // A "/" inside a part is encoded too, so one part stays one folder level: {"my docs", "a"}
    // gives "/my%20docs/a". An empty list gives an empty string, which is why the listing call
    // adds its own "/".
    char* e = curl_easy_escape(curl, part.c_str(), static_cast<int>(part.size()));
    out += "/";
    out += e ? e : "";
    curl_free(e);
  }
  return out;
}

std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> out;
  for (const auto& p : fs::path(plx::ToPosixSeparators(path))) {
    const std::string s = p.string();
    // The root and ".." are dropped, not resolved, so the path stays below the login folder:
    // "/www/../a/" gives {"www", "a"}.
    if (!s.empty() && s != "/" && s != "." && s != "..") out.push_back(s);
  }
  return out;
}

struct Server {
  std::string host, user, password;
  long port = 21;
  std::vector<std::string> folder;  // the initial folder's components
};

// Runs one transfer on the shared handle. Options set by the caller persist between calls, so the
// same function lists first and uploads later. libcurl copies the strings, so the local url may go
// out of scope.
CURLcode Perform(CURL* curl, const Server& s, const std::string& path) {
  const std::string url = "ftp://" + s.host + ":" + std::to_string(s.port) + path;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_USERNAME, s.user.c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, s.password.c_str());
  // Limits only the connection phase to 20 seconds; a long upload is not cut off by it.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
  // Keeps libcurl from using signals for timeouts, which would be unsuitable in a process with
  // several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  return curl_easy_perform(curl);
}

// The message of the status codes the transfer used to leave behind.
std::string MessageOf(CURLcode code) {
  // Codes without a case of their own, such as the CURLE_READ_ERROR set for a local file that does
  // not open, get the general message.
  switch (code) {
    case CURLE_OK: return "Presentation was copied successfully to the FTP server.";
    case CURLE_LOGIN_DENIED: return "Error: Unable to log on to the server. User authentication failed.";
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
    case CURLE_FTP_COULDNT_RETR_FILE: return "Error: Could not locate the specified path on the server.";
    default: return "There was some error copying the file to the FTP server.";
  }
}

}  // namespace

// Checks the settings, lists the initial folder, collects the files, then uploads them one by one.
// A failure at any transfer skips the rest and reaches the shared message at the end, where it
// becomes a RunEnded.
void PublishToFTP(Run& run, const fs::path& source, bool folderMode) {
  Server s;
  s.host = std::string(plx::Trim(run.Setting("FTPHost", "")));
  s.user = run.Setting("FTPUser", "");
  s.port = std::strtol(run.Setting("FTPPort", "21").c_str(), nullptr, 10);
  // strtol gives 0 for text without a number, so "abc", "0" and "70000" all end as port 21.
  if (s.port <= 0 || s.port > 65535) s.port = 21;
  s.folder = Components(run.Setting("FTPInitialDir", ""));
  plx::SecretStore& secrets = run.services.secrets ? *run.services.secrets : plx::DefaultSecretStore();
  s.password = secrets.Lookup(plx::names::secret::kService, plx::names::secret::kFtpPassword).value_or("");
  // These characters would change how the address is split: "/" starts the path and "@" ends a
  // user name.
  if (s.host.empty() || s.host.find_first_of("/@ \t\r\n") != std::string::npos)
    run.Fail("no usable FTP server is set");

  CURL* curl = curl_easy_init();
  if (!curl) run.Fail("the FTP transfer could not be started");
  // Frees the handle on each way out, including the throw after a failed transfer.
  struct Cleanup {
    CURL* c;
    ~Cleanup() { curl_easy_cleanup(c); }
  } cleanup{curl};
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Discard);

  // The initial folder must be there: a listing of it.
  CURLcode code = Perform(curl, s, UrlPath(curl, s.folder) + "/");
  std::vector<std::pair<fs::path, std::string>> files;  // local file, remote path
  const std::string title = plx::SafeFileName(run.args.PublishTitle).empty()
                                ? std::string("presentation")
                                : plx::SafeFileName(run.args.PublishTitle);
  if (code == CURLE_OK) {
    std::vector<std::string> base = s.folder;
    if (folderMode) {
      base.push_back(title);
      std::error_code ec;
      // The whole list is built before the first upload. Only regular files enter it, so an empty
      // folder is not created on the server.
      for (auto it = fs::recursive_directory_iterator(source, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::vector<std::string> parts = base;
        // Splitting the relative path lets each level be encoded alone: "data/a.swf" under {"www",
        // "Demo"} becomes "/www/Demo/data/a.swf".
        for (const auto& p : fs::relative(it->path(), source, ec)) parts.push_back(p.string());
        files.emplace_back(it->path(), UrlPath(curl, parts));
      }
    } else {
      base.push_back(source.filename().string());
      files.emplace_back(source, UrlPath(curl, base));
    }
    // Set only after the listing, since the handle keeps it and each later Perform then sends a
    // file.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // The listing has already shown that the initial folder exists, so what gets created is the
    // title folder and the levels below it.
    curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadFrom);
    for (const auto& [local, remote] : files) {
      CurlFile f{std::fopen(local.c_str(), "rb")};
      if (!f.f) {
        code = CURLE_READ_ERROR;
        break;
      }
      curl_easy_setopt(curl, CURLOPT_READDATA, f.f);
      // Set anew for each file, because the handle would otherwise keep the size of the one
      // before. The cast matters: the option is read as a curl_off_t from variable arguments.
      curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE,
                       static_cast<curl_off_t>(fs::file_size(local)));
      code = Perform(curl, s, remote);
      // The first failure stops the run of uploads; files already sent stay on the server.
      if (code != CURLE_OK) break;
    }
  }
  plx::Trace("FTP transfer: " + std::string(curl_easy_strerror(code)));
  const std::string message = MessageOf(code);
  run.Message(code == CURLE_OK
                  ? run.Closing(message, "Presentation was copied to the FTP server.", "")
                  : message,
              plx::MessageButtons::OK, plx::MessageIcon::Information);
  // Thrown after the message is shown, so run.outcome is not filled in for a failed transfer.
  if (code != CURLE_OK) throw RunEnded{message};
  // Built for reading: the parts are not percent-encoded, the user is left out, and the port
  // appears only when it is not 21.
  std::string where = "ftp://" + s.host;
  if (s.port != 21) where += ":" + std::to_string(s.port);
  for (const std::string& part : s.folder) where += "/" + part;
  where += "/" + (folderMode ? title + "/" : source.filename().string());
  run.outcome.output = where;
  run.outcome.made =
      (folderMode ? "the presentation folder uploaded to " : "the package uploaded to ") + where;
}

}  // namespace tsy
