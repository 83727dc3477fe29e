// A read-only web server for one folder on the loopback interface, so a
// browser can play a published presentation over http:// (a page on file://
// may not fetch the player's WebAssembly).
//
//   auto server = plx::FolderServer::Start("/out/Deck");
//   if (!server) Report(server.Reason());
//   std::string page = (*server)->Address("player.html");  // http://127.0.0.1:41234/player.html
//
// It answers GET and HEAD for regular files under the folder, and nothing
// else: the address is decoded once; a part that is empty, ".", "..", starts
// with "." or holds a NUL or "/" is refused; the file is opened beneath the
// folder with the kernel refusing any symbolic link on the way (and any
// escape), and must be a regular file. Everything else is 404 (other methods
// 405). It listens on 127.0.0.1 only, on a port the system picks.
//
// "/" sends the browser on to the start page given at the start (404 without
// one), and "/favicon.ico" is "204 No Content" when the folder has none. A
// file with a compressed twin beside it ("ruffle.js.br", "core.wasm.gz", the
// same rules) is sent as that twin with Content-Encoding when the request
// accepts the encoding (brotli first), the original's Content-Type kept.
//
// Every file goes with its ETag (change time and size of what is sent) and
// Last-Modified; a request whose If-None-Match names the tag gets "304 Not
// Modified". A browser revalidates each file ("no-cache"), except those the
// caller names unchanging (a name that carries a hash of the content), which
// it keeps for a year without asking ("immutable").
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace plx {

class FolderServer {
 public:
  // Whether a file, by its path relative to the folder ("ruffle/826b….wasm"),
  // never changes under its name.
  using Unchanging = std::function<bool(std::string_view relativePath)>;

  // Serves folder (which must be a folder) until the object is destroyed;
  // startPage, a path relative to it, is where "/" leads ("" nowhere).
  static Result<std::unique_ptr<FolderServer>> Start(const std::filesystem::path& folder,
                                                     std::string_view startPage = "",
                                                     Unchanging unchanging = {});
  ~FolderServer();
  FolderServer(const FolderServer&) = delete;
  FolderServer& operator=(const FolderServer&) = delete;

  int Port() const;
  // The address of a file given by its path relative to the folder ("" the
  // root), each part percent-encoded: "http://127.0.0.1:<port>/<path>".
  std::string Address(std::string_view relativePath = "") const;
  // When the last request came (the start when none came yet), read from
  // DefaultClock().Steady().
  std::chrono::steady_clock::time_point LastRequest() const;

  struct State;

 private:
  explicit FolderServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The Content-Type the server sends for a file name ("application/octet-stream"
// when the extension is not one a published folder holds).
std::string_view ContentTypeFor(std::string_view fileName);

// Whether an Accept-Encoding header value accepts `coding` ("gzip", "br"):
// named, or "*", without "q=0".
bool AcceptsEncoding(std::string_view acceptEncoding, std::string_view coding);

}  // namespace plx
