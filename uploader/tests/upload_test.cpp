/*
 * Sends packages to a test hosting server and compares what the server recorded with what was
 * sent, after checks of the encoding and form helpers alone. A typical test builds a ServerWorld,
 * makes a package under its root, fills a job and passes it to Send, which blocks until the
 * outcome is known; the last test uses the worker instead, so that it can cancel midway. Where a
 * ScopedTmpDir is used it is declared after the world, so the old TMPDIR is back before the world
 * goes.
 */
#include "uploader/upload.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "uploader/tests/test_world.h"

namespace uploader::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Points TMPDIR at an empty folder of its own for the test's life, so that
// anything the upload leaves in a temporary folder shows.
class ScopedTmpDir {
 public:
  explicit ScopedTmpDir(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_);
    // Copied before the setenv below, which may invalidate the pointer getenv gave. old_ stays
    // empty when TMPDIR was not set, which is not the same as set to an empty text.
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", folder_.c_str(), 1);
  }
  // Puts back what was there: an unset TMPDIR is unset again, not left as an empty value. The
  // folder itself stays.
  ~ScopedTmpDir() {
    if (old_) {
      setenv("TMPDIR", old_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  std::vector<std::string> Left() const { return Entries(folder_); }

 private:
  fs::path folder_;
  std::optional<std::string> old_;
};

// A job as the Portal road sends it: targetId and currentDocumentId are left alone, so their two
// fields are absent from the form. The test server accepts this user and password unless a test
// configures others.
UploadJob PortalJob(const ServerWorld& w, const fs::path& package) {
  UploadJob job;
  job.file = package;
  job.user = "alice";
  job.password = "s3cret";
  job.baseAddress = w.Url() + "/Portal";
  job.name = "course";
  job.folderId = "f-root";
  return job;
}

UploadOptions Trusting(const ServerWorld& w) {
  UploadOptions o;
  o.caFile = w.server.CaFile().string();
  return o;
}

// Blocks until the upload has ended. The cancel flag is local and nothing sets it, so an outcome
// here never comes from a cancel. seen may be null when a test has no use for the progress.
UploadOutcome Send(const UploadJob& job, const UploadOptions& options,
                   std::vector<UploadProgress>* seen = nullptr) {
  CancelFlag cancel;
  return uploader::Upload(
      job, options,
      [&](const UploadProgress& p) {
        if (seen) seen->push_back(p);
      },
      cancel);
}

TEST(EncodeField, Base64OfUtf16LeInLinesOf76) {
  EXPECT_EQ(EncodeField(""), "");
  // "A" is U+0041, so the bytes are 41 00; two bytes make three Base64 characters and one "=".
  EXPECT_EQ(EncodeField("A"), "QQA=");
  EXPECT_EQ(EncodeField("\xC3\xA4"), "5AA=");  // U+00E4
  // 28 characters make 56 bytes, 76 characters of Base64: one line.
  const std::string p28(28, 'p');
  EXPECT_EQ(EncodeField(p28).find('\r'), std::string::npos);
  EXPECT_EQ(EncodeField(p28).size(), 76u);
  // 29 characters break after the 76th, with no CR LF at the end.
  const std::string e29 = EncodeField(std::string(29, 'p'));
  // 29 characters make 58 bytes and 80 characters of Base64: 76, the CR LF, then the last 4.
  EXPECT_EQ(e29.find("\r\n"), 76u);
  EXPECT_FALSE(e29.ends_with("\r\n"));
  EXPECT_EQ(DecodeField(e29), std::string(29, 'p'));
}

TEST(UploadForm, FieldsInOrderOnlyThoseWithValuesWhereSoSaid) {
  UploadJob portal;
  portal.user = "alice";
  // An empty folder id still has its field in the list below, while the unset target and document
  // ids have none.
  portal.folderId = "";
  std::vector<std::string> names;
  for (const FormField& f : TextFields(portal)) names.push_back(f.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"txtFolderID", "txtUsername", "txtPassword", "txtDescription",
                                      "txtName", "__EVENTTARGET", "btnSubmit"}));
  UploadJob online = portal;
  online.targetId = "42";
  online.currentDocumentId = "d-1";
  names.clear();
  for (const FormField& f : TextFields(online)) names.push_back(f.name);
  EXPECT_EQ(names.front(), "txtTargetID");
  EXPECT_EQ(names[1], "txtCurrentDocumentID");
  EXPECT_EQ(TextFields(online).back().value, "send");
  EXPECT_EQ(UploadUrl("https://h.example/Portal"),
            "https://h.example/Portal/SimpleHttpFileUpload.aspx");
  // The folder is dropped. A quote would end the quoted file name in the part's header, so it
  // becomes "_"; U+00E4 becomes two of them, one for each of its UTF-8 bytes.
  EXPECT_EQ(PartFileName("/x/My \"Course\" \xC3\xA4.tsy5"), "My _Course_ __.tsy5");
}

TEST(Upload, ThePackageLandsByteIdenticalWithItsFields) {
  ServerWorld w;
  ScopedTmpDir tmp(w.root.path() / "tmp");
  const fs::path package = MakePackage(w.root.path() / "My Course.tsy5", 3 * 1024 * 1024 + 17);
  UploadJob job = PortalJob(w, package);
  job.name = "My Course";
  job.password = std::string(30, 'k') + "\xE2\x82\xAC";  // over one Base64 line, with a euro sign
  w.server.Configure([&](HostingState& s) { s.password = job.password; });
  std::vector<UploadProgress> seen;
  const UploadOutcome o = Send(job, {}, &seen);
  ASSERT_EQ(o.end, UploadEnd::Done) << o.message;
  EXPECT_EQ(o.status, 200);
  EXPECT_EQ(o.documentId, "doc-1");

  const std::vector<Upload> uploads = w.server.Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  const Upload& u = uploads[0];
  EXPECT_EQ(u.path, "/Portal/SimpleHttpFileUpload.aspx");
  EXPECT_EQ(u.fileName, "My Course.tsy5");
  EXPECT_EQ(u.size, fs::file_size(package));
  EXPECT_TRUE(ReadAll(u.file) == ReadAll(package)) << "the stored file differs";
  EXPECT_EQ(u.decoded.at("txtName"), "My Course");
  EXPECT_EQ(u.decoded.at("txtUsername"), "alice");
  EXPECT_EQ(u.decoded.at("txtPassword"), job.password);
  EXPECT_EQ(u.decoded.at("txtFolderID"), "f-root");
  // 31 characters make 62 bytes and 84 characters of Base64, so the encoded password must break
  // after the 76th; the decoded check above shows that the break does not change the value.
  EXPECT_THAT(u.fields.at("txtPassword"), HasSubstr("\r\n"));
  EXPECT_EQ(u.fields.at("__EVENTTARGET"), "btnSubmit");
  EXPECT_EQ(u.fields.at("btnSubmit"), "send");
  EXPECT_EQ(u.fields.count("txtTargetID"), 0u);
  EXPECT_EQ(u.fields.count("txtCurrentDocumentID"), 0u);

  // Progress went up to the whole body and never back.
  ASSERT_FALSE(seen.empty());
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].sent, seen[i - 1].sent);
  EXPECT_EQ(seen.back().sent, seen.back().total);
  // The total counts the form's text and part headers as well as the file.
  EXPECT_GT(seen.back().total, fs::file_size(package));
  EXPECT_TRUE(tmp.Left().empty()) << ::testing::PrintToString(tmp.Left());
}

TEST(Upload, PartsGoInTheirOrderWithEmptyValuesSent) {
  ServerWorld w;
  const fs::path package = MakePackage(w.root.path() / "small.zip", 1000);
  UploadJob job = PortalJob(w, package);
  job.baseAddress = w.Url();
  job.targetId = "42";
  job.currentDocumentId = "doc-9";
  job.folderId = "";
  ASSERT_EQ(Send(job, {}).end, UploadEnd::Done);
  const std::string raw = w.server.Uploads().at(0).fields.at("(raw)");
  std::vector<std::string> names;
  const std::regex part("Content-Disposition: form-data; name=\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(raw.begin(), raw.end(), part); it != std::sregex_iterator();
       ++it)
    names.push_back((*it)[1]);
  EXPECT_EQ(names,
            (std::vector<std::string>{"fiUpload", "txtTargetID", "txtCurrentDocumentID",
                                      "txtFolderID", "txtUsername", "txtPassword", "txtDescription",
                                      "txtName", "__EVENTTARGET", "btnSubmit"}));
  // The document id sent in the form comes back as the id of the stored document.
  EXPECT_EQ(w.server.Uploads().at(0).documentId, "doc-9");
}

TEST(Upload, OverHttpsWithTheTrustedCertificate) {
  ServerWorld w(/*tls=*/true);
  // An empty address means the TLS server could not be set up, which skips the test instead of
  // failing it.
  if (w.Url().empty()) GTEST_SKIP() << w.server.Problem();
  const fs::path package = MakePackage(w.root.path() / "course.tsy5", 2 * 1024 * 1024 + 5);
  const UploadOutcome o = Send(PortalJob(w, package), Trusting(w));
  ASSERT_EQ(o.end, UploadEnd::Done) << o.message;
  EXPECT_TRUE(ReadAll(w.server.Uploads().at(0).file) == ReadAll(package));
  // Without it, the server is not trusted and nothing is sent.
  const UploadOutcome refused = Send(PortalJob(w, package), {});
  EXPECT_EQ(refused.end, UploadEnd::Failed);
  EXPECT_THAT(refused.message,
              ::testing::StartsWith("The server's certificate is not trusted: 127.0.0.1 ("));
  EXPECT_EQ(w.server.Uploads().size(), 1u);
}

TEST(Upload, EveryFailureEndsWithItsReasonAndLeavesNothing) {
  struct Case {
    std::string what;
    std::function<void(HostingState&)> configure;
    long status;
    std::string said;
  };
  // Three of the four rows answer with status 200: the status alone does not make a success, the
  // answer must also confirm the upload.
  const std::vector<Case> cases = {
      {"wrong password", [](HostingState& s) { s.password = "other"; }, 200,
       "did not confirm the upload. It answered: ERROR: Invalid login."},
      {"server error", [](HostingState& s) { s.misbehave["upload"] = Misbehaviour::ServerError; },
       500, "HTTP status 500"},
      {"page without confirmation",
       [](HostingState& s) { s.misbehave["upload"] = Misbehaviour::Refuse; }, 200,
       "It answered: <html><body>Please sign in.</body></html>"},
      {"huge answer", [](HostingState& s) { s.misbehave["upload"] = Misbehaviour::Huge; }, 200,
       "larger than 64 KB"},
  };
  for (const Case& c : cases) {
    // A new world for each row, so no misbehaviour or upload carries over to the next.
    ServerWorld w;
    ScopedTmpDir tmp(w.root.path() / "tmp");
    w.server.Configure(c.configure);
    const fs::path package = MakePackage(w.root.path() / "course.tsy5", 300 * 1024);
    const UploadOutcome o = Send(PortalJob(w, package), {});
    EXPECT_EQ(o.end, UploadEnd::Failed) << c.what;
    EXPECT_EQ(o.status, c.status) << c.what;
    EXPECT_THAT(o.message, HasSubstr(c.said)) << c.what;
    EXPECT_TRUE(w.server.Uploads().empty()) << c.what;
    EXPECT_TRUE(tmp.Left().empty()) << c.what;
    EXPECT_TRUE(fs::exists(package)) << c.what;
  }
}

TEST(Upload, AClosedPortIsReportedWithoutAStatus) {
  std::string url;
  plx::TempDir root;
  {
    // Gone at the end of the block, which leaves an address whose server has stopped.
    ServerWorld gone;
    url = gone.Url();
  }
  UploadJob job;
  job.file = MakePackage(root.path() / "p.zip", 100);
  job.baseAddress = url;
  const UploadOutcome o = Send(job, {});
  EXPECT_EQ(o.end, UploadEnd::Failed);
  EXPECT_EQ(o.status, 0);
  EXPECT_THAT(o.message, StartsWith("The server could not be reached ("));
}

TEST(Upload, AddressesAndPackagesThatCannotBeUsedAreRefusedFirst) {
  plx::TempDir root;
  UploadJob job;
  job.file = MakePackage(root.path() / "p.zip", 100);
  job.baseAddress = "http://portal.example/Portal";
  UploadOutcome o = Send(job, {});
  EXPECT_EQ(o.end, UploadEnd::Failed);
  EXPECT_THAT(o.message, HasSubstr("plain http:// is used only on this computer"));
  // Nothing needs to listen on this port: the message is about the package, so the package is
  // checked before a connection is tried.
  job.baseAddress = "https://127.0.0.1:1";
  job.file = root.path() / "missing.zip";
  o = Send(job, {});
  EXPECT_THAT(o.message, StartsWith("The package " + job.file.string() + " cannot be read"));
  job.file = root.path();
  EXPECT_EQ(Send(job, {}).end, UploadEnd::Failed);
}

TEST(UploadWorker, CancelStopsTheTransferAndNothingStays) {
  ServerWorld w;
  ScopedTmpDir tmp(w.root.path() / "tmp");
  // The server holds the upload and the package is 16 MiB, so the transfer does not finish before
  // the cancel.
  w.server.Configure([](HostingState& s) { s.holdUploads = true; });
  const fs::path package = MakePackage(w.root.path() / "big.tsy5", 16 * 1024 * 1024);
  // Declared before the worker, whose callback uses all three, so they outlive it.
  std::mutex m;
  std::condition_variable cv;
  std::optional<UploadOutcome> outcome;
  {
    UploadWorker worker(PortalJob(w, package), {}, {}, [&](const UploadOutcome& o) {
      std::lock_guard<std::mutex> lock(m);
      outcome = o;
      cv.notify_all();
    });
    // Cancels once the server has seen at least one byte; otherwise the cancel could come before
    // the transfer began.
    ASSERT_TRUE(w.server.WaitForUploadBytes(1, kLimit));
    worker.Cancel();
    std::unique_lock<std::mutex> lock(m);
    // The predicate covers an outcome that arrived before the wait started. The lock is declared
    // after the worker, so it is released before the worker is destroyed.
    ASSERT_TRUE(cv.wait_for(lock, kLimit, [&] { return outcome.has_value(); }));
  }
  EXPECT_EQ(outcome->end, UploadEnd::Cancelled);
  EXPECT_EQ(outcome->message, "The upload was cancelled.");
  w.server.Configure([](HostingState& s) { s.holdUploads = false; });
  EXPECT_TRUE(w.server.WaitForBrokenUploads(1, kLimit));
  EXPECT_TRUE(w.server.Uploads().empty());
  EXPECT_EQ(Entries(w.root.path() / "server"), std::vector<std::string>{});
  EXPECT_TRUE(tmp.Left().empty());
}

}  // namespace
}  // namespace uploader::testing
