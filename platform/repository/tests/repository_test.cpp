/*
 * Runs the repository client against a fake HTTP server and checks both what the dialogs would
 * read and what went over the wire. The fixture points the default settings at that server, then
 * Client creates the component by ProgID, as the dialogs do, so the registration is tested too.
 * Serve parses each request and answers with canned envelopes. The plain tests at the end need no
 * server: they cover the XML helpers and the in-memory double.
 */
#include "platform/repository/repository.h"

#include <gtest/gtest.h>

#include "platform/base/names.h"
#include "platform/soap/soap.h"
#include "platform/soap/testing/fake_server.h"

namespace plx::repository {
namespace {

using soap::testing::Envelope;
using soap::testing::FakeServer;
using soap::testing::FaultEnvelope;
using soap::testing::Response;

constexpr const char* kNs = "urn:test-legacy";

// Wraps the result the way the services do: for GetChildFolders, a GetChildFoldersResponse in the
// test namespace that holds a GetChildFoldersResult.
std::string Answer(const std::string& op, const std::string& result) {
  return Envelope("<" + op + "Response xmlns=\"" + kNs + "\"><" + op + "Result>" + result + "</" +
                  op + "Result></" + op + "Response>");
}

// A stand-in of the hosting server's legacy services: one user, one folder tree.
Response Serve(const soap::testing::Request& r) {
  pugi::xml_document doc;
  doc.load_string(r.body.c_str());
  pugi::xml_node op = soap::Child(soap::Child(doc.document_element(), "Body"), "");
  // Leaves op at the last child of Body, so the operation is found without knowing its name
  // beforehand.
  for (pugi::xml_node c : soap::Child(doc.document_element(), "Body").children()) op = c;
  const std::string name(soap::LocalName(op));
  pugi::xml_node request = soap::Child(op, "request");
  pugi::xml_node credentials = soap::Child(request, "Credentials");
  // The password contains <, > and &, so it matches only if the client escaped it correctly in the
  // request.
  const bool valid = soap::ChildText(credentials, "Username") == "ann" &&
                     soap::ChildText(credentials, "Password") == "p<w>&\"";
  if (!valid)
    return {500, "text/xml",
            FaultEnvelope("Server was unable to process request.", "Login failed for &lt;ann&gt;")};
  if (name == "GetAuthenticationToken")
    return {200, "text/xml", Answer(name, "<Token>t-1</Token>")};
  if (name == "GetRootFolderInfo")
    return {200, "text/xml",
            Answer(name,
                   "<FolderInfo><FolderID>F0</FolderID><ParentFolderID xsi:nil=\"true\"/>"
                   "<Name>Company</Name><CanUserModify>true</CanUserModify></FolderInfo>")};
  // The first name is escaped twice on purpose. Decoding it once gives a name that still contains
  // the five characters &amp; as plain text; the client escapes that again in its reply, and
  // ElementValues decodes it once more, so the test expects R&amp;D between literal b tags.
  if (name == "GetChildFolders")
    return {200, "text/xml",
            Answer(name,
                   "<Folders><FolderInfo><FolderID>F1</FolderID><Name>&lt;b&gt;R&amp;amp;D"
                   "&lt;/b&gt;</Name><CanUserModify>false</CanUserModify></FolderInfo>"
                   "<FolderInfo><FolderID>F2</FolderID><Name>apple</Name></FolderInfo>"
                   "</Folders>")};
  if (name == "GetChildDocuments")
    return {200, "text/xml",
            Answer(name,
                   "<Documents><DocumentInfo><DocumentID>D1</DocumentID><Title>Plan "
                   "&amp; Budget</Title><Version>1</Version><ContentType>application/pdf"
                   "</ContentType></DocumentInfo></Documents>")};
  return {404, "text/plain", "?"};
}

// Members are destroyed in reverse order, so the scoped override ends before the settings store it
// refers to. The slash added to the server address checks that the client removes it: the recorded
// paths must equal the endpoint constants exactly.
struct RepositoryTest : ::testing::Test {
  RepositoryTest() : server(Serve) {
    settings.SaveSetting(names::kApp, names::section::kOptions, names::key::kRepositoryServer,
                         server.Url() + "/");
    settings.SaveSetting(names::kApp, names::section::kOptions, names::key::kRepositoryNamespace,
                         kNs);
  }
  // WsUpload reads the settings when it is created, so a test that changes a setting has to call
  // this again to see the effect.
  std::shared_ptr<RepositoryClient> Client(const std::string& password = "p<w>&\"") {
    std::shared_ptr<RepositoryClient> c;
    EXPECT_EQ(plx::CreateObject(kProgId, c), plx::S_OK);
    c->SetCredentials("ann", password);
    c->set_errorstring("");
    return c;
  }
  FakeServer server;
  MemorySettingsStore settings;
  ScopedDefaultSettings scoped{settings};
};

// The recorded requests follow the order of the calls: index 0 is the login, sent to the user
// management path, and index 3 is GetChildDocuments for F2. The quote in the password stays as it
// is, since element text needs no escape for it.
TEST_F(RepositoryTest, ClientByProgIdSpeaksTheStorageManagementService) {
  auto c = Client();
  EXPECT_EQ(c->AuthenticateUser(), "True");
  EXPECT_EQ(ElementValues(c->GetRootFolder(), "FolderID"), std::vector<std::string>{"F0"});
  const std::string folders = c->GetChildFolders("F0");
  EXPECT_EQ(ElementValues(folders, "Name"), (std::vector<std::string>{"<b>R&amp;D</b>", "apple"}));
  EXPECT_EQ(ElementValues(folders, "FolderID"), (std::vector<std::string>{"F1", "F2"}));
  const std::string documents = c->GetChildDocuments("F2");
  EXPECT_EQ(ElementValues(documents, "Title"), std::vector<std::string>{"Plan & Budget"});
  EXPECT_EQ(ElementValues(documents, "ContentType"), std::vector<std::string>{"application/pdf"});
  EXPECT_EQ(c->errorstring(), "");

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].path, kUserManagementPath);
  EXPECT_EQ(requests[0].soapAction, "\"urn:test-legacy/GetAuthenticationToken\"");
  EXPECT_EQ(requests[1].path, kStorageManagementPath);
  EXPECT_EQ(requests[1].soapAction, "\"urn:test-legacy/GetRootFolderInfo\"");
  EXPECT_NE(requests[3].body.find("<FolderID>F2</FolderID>"), std::string::npos);
  EXPECT_NE(requests[3].body.find("<Password>p&lt;w&gt;&amp;\"</Password>"), std::string::npos);
}

// The fault carries a general string and a specific detail; the expected text is the detail,
// decoded once. Clearing errorstring in between proves that the second message comes from the
// second call.
TEST_F(RepositoryTest, RefusedLoginLeavesTheServersMessage) {
  auto c = Client("wrong");
  EXPECT_EQ(c->AuthenticateUser(), "False");
  EXPECT_EQ(c->errorstring(), "Login failed for <ann>");
  c->set_errorstring("");
  EXPECT_EQ(c->GetChildFolders("F0"), "");
  EXPECT_EQ(c->errorstring(), "Login failed for <ann>");
}

// The empty setting is caught before the SOAP layer is called. The plain http address of a remote
// host is refused with a message that mentions https, and the fake server has recorded no request
// at the end.
TEST_F(RepositoryTest, MissingOrRemoteServerIsAMessageNotACall) {
  settings.SaveSetting(names::kApp, names::section::kOptions, names::key::kRepositoryServer, "");
  auto c = Client();
  EXPECT_EQ(c->GetRootFolder(), "");
  EXPECT_NE(c->errorstring().find("RepositoryServer"), std::string::npos);
  settings.SaveSetting(names::kApp, names::section::kOptions, names::key::kRepositoryServer,
                       "http://repo.example");
  c = Client();
  EXPECT_EQ(c->AuthenticateUser(), "False");
  EXPECT_NE(c->errorstring().find("https://"), std::string::npos);
  EXPECT_TRUE(server.Requests().empty());
}

TEST(RepositoryXmlTest, RepliesRoundTripAndBadTextReadsEmpty) {
  const std::string xml = FoldersXml({{"1", "R&D <x>"}, {"2", "\"q\""}});
  EXPECT_EQ(ElementValues(xml, "Name"), (std::vector<std::string>{"R&D <x>", "\"q\""}));
  EXPECT_EQ(ElementValues(xml, "Name", 1).size(), 1u);
  EXPECT_TRUE(ElementValues("<a><Name>x</a>", "Name").empty());
  EXPECT_TRUE(ElementValues("", "Name").empty());
  // With 200000 nested elements a recursive search would be likely to exhaust the stack; the
  // iterative walk still reaches the one Name at the bottom.
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  deep += "<Name>n</Name>";
  for (int i = 0; i < 200000; ++i) deep += "</a>";
  EXPECT_EQ(ElementValues(deep, "Name"), std::vector<std::string>{"n"});
}

// Login, folders and documents make three logged calls; SetCredentials is not logged. The planned
// failure is logged as well, and returns an empty reply with its text in errorstring.
TEST(MemoryRepositoryTest, DoubleAnswersAsTheClientDoes) {
  MemoryRepository repo;
  repo.data().user = "u";
  repo.data().password = "p";
  repo.data().folders["root"] = {{"a", "A"}};
  repo.data().failures["GetChildDocuments"] = "Documents are not available.";
  auto installed = repo.Install();
  std::shared_ptr<RepositoryClient> c;
  ASSERT_EQ(plx::CreateObject(kProgId, c), plx::S_OK);
  c->SetCredentials("u", "p");
  EXPECT_EQ(c->AuthenticateUser(), "True");
  EXPECT_EQ(ElementValues(c->GetChildFolders("root"), "FolderID"), std::vector<std::string>{"a"});
  EXPECT_EQ(c->GetChildDocuments("root"), "");
  EXPECT_EQ(c->errorstring(), "Documents are not available.");
  EXPECT_EQ(repo.data().calls.size(), 3u);
}

}  // namespace
}  // namespace plx::repository
