/*
 * Runs the client's operations against a fake hosting server and checks both sides: the results or
 * failures the client returns, and the calls the server recorded. A test scripts the server
 * through Configure, calls the client, then inspects the result, whose value is read only after
 * Ok() has been asserted. For a failed call, ServerError turns the failure into the text and title
 * of a box, and FailureCode turns it into a number. Every test starts a server of its own, so no
 * server state passes from one test to another.
 */
#include "uploader/hosting_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "uploader/tests/test_world.h"

namespace uploader::testing {
namespace {

using plx::soap::FailureKind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(HostingClient, EveryOperationSpeaksTheServicesShape) {
  ServerWorld w;
  ASSERT_FALSE(w.Url().empty()) << w.server.Problem();
  w.server.Configure([](HostingState& s) {
    // The ampersand in "Courses & Tests" must be escaped inside the XML answer and come back as a
    // single character, which the GetChildFolders check below compares.
    s.folders = {{"f-root", "Repository", ""}, {"f-a", "Courses & Tests", "f-root"}};
    s.documents = {{"d-1", "Intro", "f-a"}};
    s.customers = {{"Acme", 42}, {"Bolt", -7}};
    s.storageFolders = {{"sf-1", "Published", ""}, {"sf-2", "Other", ""}};
    // Appended after the assignment above, since that replaces the whole list. d-2 lies in a
    // storage folder and d-1 in a repository folder, so each document query below has exactly one
    // match.
    s.documents.push_back({"d-2", "Deck", "sf-1"});
  });
  const HostingClient c = w.Client();
  const std::string u = "alice", p = "s3cret";

  const auto customers = c.GetCustomersForUser(w.Url(), u);
  ASSERT_TRUE(customers.Ok()) << customers.failure.message;
  ASSERT_EQ(customers.value->size(), 2u);
  EXPECT_EQ((*customers.value)[1].accountName, "Bolt");
  EXPECT_EQ((*customers.value)[1].customerAccountId, -7);

  // The customer's id travels as text and must arrive as TargetID, which is checked on calls[1] at
  // the end. With the empty last argument both storage folders come back and none of the
  // repository's.
  const auto folders = c.GetFolders(w.Url(), {u, p, "42"}, "");
  ASSERT_TRUE(folders.Ok()) << folders.failure.message;
  ASSERT_EQ(folders.value->size(), 2u);
  EXPECT_EQ(folders.value->front().folderId, "sf-1");

  const auto documents = c.GetDocument(w.Url(), {u, p, "42"}, "Deck", "sf-1");
  ASSERT_TRUE(documents.Ok());
  ASSERT_EQ(documents.value->size(), 1u);
  EXPECT_EQ(documents.value->front().documentId, "d-2");

  const auto root = c.GetRootFolderInfo(w.Url(), u, p);
  ASSERT_TRUE(root.Ok()) << root.failure.message;
  EXPECT_EQ(root.value->folderId, "f-root");
  EXPECT_EQ(root.value->name, "Repository");
  EXPECT_TRUE(root.value->canUserModify);

  const auto children = c.GetChildFolders(w.Url(), u, p, "f-root");
  ASSERT_TRUE(children.Ok());
  ASSERT_EQ(children.value->size(), 1u);
  EXPECT_EQ(children.value->front().name, "Courses & Tests");
  EXPECT_EQ(children.value->front().parentFolderId, "f-root");

  const auto childDocs = c.GetChildDocuments(w.Url(), u, p, "f-a");
  ASSERT_TRUE(childDocs.Ok());
  ASSERT_EQ(childDocs.value->size(), 1u);
  EXPECT_EQ(childDocs.value->front().title, "Intro");

  const auto token = c.GetAuthenticationToken(w.Url(), u, p);
  ASSERT_TRUE(token.Ok());
  // The token holds "/", "+" and "&", so it must come back unescaped from XML but not encoded for
  // a URL.
  EXPECT_EQ(*token.value, "tok/en+1&x");

  // Each call went to its service with its namespace and SOAPAction (the
  // server answers a Fault otherwise); the password travelled in the body.
  const std::vector<Call> calls = w.server.Calls();
  // One call for each operation above, in the same order: index 0 is GetCustomersForUser, 1 is
  // GetFolders and 6 is GetAuthenticationToken. The assertion also guards the indexing below; a
  // new operation in between shifts these numbers.
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[0].path, "/Services/Legacy/Accounts.asmx");
  EXPECT_EQ(calls[0].soapAction, "\"http://tempuri.org/GetCustomersForUser\"");
  EXPECT_EQ(calls[6].soapAction,
            "\"http://services.tessaly.example/webservices/legacy/GetAuthenticationToken\"");
  EXPECT_THAT(calls[1].body, HasSubstr("<TargetID>42</TargetID>"));
}

TEST(HostingClient, ServerTypeByTheFirstAnswerThatComes) {
  struct Case {
    std::string type;
    bool atFirstPath;
    ServerKind kind;
  };
  // An answer at the first path settles the kind by itself: "LT" means Online and anything else,
  // even an empty type, means Portal. When the first path does not answer, only the two known
  // names count, so "other" gives Portal in the first half of the table and None in the second.
  const std::vector<Case> cases = {
      {"LT", true, ServerKind::Online},  {"QVN", true, ServerKind::Portal},
      {"", true, ServerKind::Portal},    {"other", true, ServerKind::Portal},
      {"LT", false, ServerKind::Online}, {"QVN", false, ServerKind::Portal},
      {"", false, ServerKind::None},     {"other", false, ServerKind::None},
  };
  ServerWorld w;
  // One client serves all the rounds, so a kind remembered from an earlier round would fail a
  // later one.
  const HostingClient c = w.Client();
  for (const Case& k : cases) {
    w.server.Configure([&](HostingState& s) {
      s.serverType = k.type;
      s.answersAtServerPath = k.atFirstPath;
    });
    EXPECT_EQ(c.GetServerType(w.Url()), k.kind) << "\"" << k.type << "\" " << k.atFirstPath;
  }
  // A trailing "/" of the address does not double the path's.
  EXPECT_EQ(Endpoint("https://h.example/ ", "/Server.asmx"), "https://h.example/Server.asmx");
}

TEST(HostingClient, AWrongPasswordIsAFaultWhoseDetailIsShown) {
  ServerWorld w;
  const auto root = w.Client().GetRootFolderInfo(w.Url(), "alice", "wrong");
  ASSERT_FALSE(root.Ok());
  EXPECT_EQ(root.failure.kind, FailureKind::Fault);
  // The box shows the detail sent with the fault, under a different title from the one that
  // transport and parsing failures get in the next test.
  const ErrorBox box = ServerError(root.failure);
  EXPECT_EQ(box.text, "The user name or password is not valid.");
  EXPECT_EQ(box.title, "Error communicating with server");
  EXPECT_EQ(FailureCode(root.failure), 0x80004005u);
}

TEST(HostingClient, FailuresSayWhatWentWrong) {
  struct Case {
    Misbehaviour misbehave;
    FailureKind kind;
    std::string said;
  };
  const std::vector<Case> cases = {
      {Misbehaviour::ServerError, FailureKind::Http, "HTTP status 500"},
      {Misbehaviour::Huge, FailureKind::TooLarge, "larger than 8 MB"},
      {Misbehaviour::Malformed, FailureKind::NotXml, "not XML"},
  };
  ServerWorld w;
  const HostingClient c = w.Client();
  for (const Case& k : cases) {
    // The entry is keyed by operation, so each round overwrites the one before. The credentials
    // are the ones accepted elsewhere, which leaves the scripted misbehaviour as the cause of the
    // failure.
    w.server.Configure([&](HostingState& s) { s.misbehave["GetChildFolders"] = k.misbehave; });
    const auto r = c.GetChildFolders(w.Url(), "alice", "s3cret", "f-root");
    ASSERT_FALSE(r.Ok());
    EXPECT_EQ(r.failure.kind, k.kind);
    const ErrorBox box = ServerError(r.failure);
    EXPECT_EQ(box.title, "Invalid server url");
    EXPECT_THAT(box.text, HasSubstr("Verify your server url and make sure you are connected"));
    EXPECT_THAT(box.text, HasSubstr(k.said));
  }
  // A Fault without detail: the server-url box, not the fault's text.
  w.server.Configure([](HostingState& s) {
    s.misbehave["GetChildFolders"] = Misbehaviour::Fault;
    // With the detail empty the text is compared as a whole, so nothing may be appended to the
    // advice, unlike in the rounds above where the specific reason must appear too.
    s.faultDetail = "";
  });
  const auto fault = c.GetChildFolders(w.Url(), "alice", "s3cret", "f-root");
  EXPECT_EQ(ServerError(fault.failure).text,
            "Verify your server url and make sure you are connected to the internet.");
}

TEST(HostingClient, AClosedPortIsUnreachable) {
  std::string url;
  {
    // The server lives only in this block. Its address is copied out, and the port is closed by
    // the time the client calls it.
    ServerWorld w;
    url = w.Url();
  }
  const HostingClient c{Namespaces{}};
  const auto r = c.GetRootFolderInfo(url, "alice", "s3cret");
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.failure.kind, FailureKind::Unreachable);
  EXPECT_EQ(FailureCode(r.failure), 0x800704C9u);
  // GetServerType returns a bare kind with no failure beside it, so an unreachable server reads as
  // None.
  EXPECT_EQ(c.GetServerType(url), ServerKind::None);
}

TEST(HostingClient, HttpsIsVerifiedAgainstTheTrustedCertificate) {
  ServerWorld w(/*tls=*/true);
  // A TLS server that could not start leaves the address empty; the test is then skipped with the
  // server's reason instead of failing.
  if (w.Url().empty()) GTEST_SKIP() << w.server.Problem();
  ASSERT_TRUE(w.Url().starts_with("https://127.0.0.1:"));
  EXPECT_EQ(w.Client().GetServerType(w.Url()), ServerKind::Portal);
  // Without the certificate among the trusted ones, nothing is sent.
  // The failure says so in plain words, with the server's host, and its code
  // is not that of a refused connection.
  const HostingClient untrusting{Namespaces{}};
  const auto r = untrusting.GetRootFolderInfo(w.Url(), "alice", "s3cret");
  ASSERT_FALSE(r.Ok());
  EXPECT_EQ(r.failure.kind, FailureKind::Untrusted);
  EXPECT_THAT(r.failure.message,
              ::testing::StartsWith("The server's certificate is not trusted: 127.0.0.1 ("));
  EXPECT_EQ(FailureCode(r.failure), 0x800B0109u);
  // The single entry comes from the trusting client's GetServerType. The refused GetRootFolderInfo
  // left no trace, so the user name and password did not reach the server's operations.
  EXPECT_EQ(w.server.Operations(), (std::vector<std::string>{"GetServerInfo"}));
}

TEST(HostingClient, NamespacesComeFromTheSettings) {
  // ServerWorld always uses the default namespaces, so the server is built by hand here. The
  // folder is declared first because it must outlive the server that works in it.
  plx::TempDir root;
  Namespaces ns;
  ns.legacy = "urn:example:legacy";
  // One namespace ends in a slash and the other does not. The SOAPAction must have exactly one
  // before the operation either way: "urn:example:root/GetServerInfo" and
  // "urn:example:legacy/GetRootFolderInfo".
  ns.root = "urn:example:root/";
  FakeHostingServer server({false, root.path(), true, ns});
  const HostingClient c(ns);
  EXPECT_EQ(c.GetServerType(server.Url()), ServerKind::Portal);
  ASSERT_TRUE(c.GetRootFolderInfo(server.Url(), "alice", "s3cret").Ok());
  EXPECT_EQ(server.Calls()[0].soapAction, "\"urn:example:root/GetServerInfo\"");
  EXPECT_EQ(server.Calls()[1].soapAction, "\"urn:example:legacy/GetRootFolderInfo\"");
  // The defaults no longer match what this server declares.
  const HostingClient defaults{Namespaces{}};
  EXPECT_FALSE(defaults.GetRootFolderInfo(server.Url(), "alice", "s3cret").Ok());
}

TEST(HostingClient, EmptyAndAbsentArraysReadAsNoItems) {
  ServerWorld w;
  w.server.Configure([](HostingState& s) {
    s.folders = {{"f-root", "Repository", ""}};
    s.customers.clear();
  });
  const HostingClient c = w.Client();
  const auto folders = c.GetChildFolders(w.Url(), "alice", "s3cret", "f-root");
  // No items is a success with an empty list, not a failure, so callers can go through the value
  // without a special case.
  ASSERT_TRUE(folders.Ok());
  EXPECT_TRUE(folders.value->empty());
  const auto customers = c.GetCustomersForUser(w.Url(), "someone-else");
  ASSERT_TRUE(customers.Ok());
  EXPECT_TRUE(customers.value->empty());
}

}  // namespace
}  // namespace uploader::testing
