/*
 * Checks the SOAP client mostly end to end: a test starts a FakeServer with a canned answer, sends
 * the GetChildFolders call through Perform and inspects the Reply or the request the server
 * recorded. SoapAction, ReadAnswer and AddressRefusal are also called directly where no server is
 * needed. ChildFolders builds the request and Folders the matching successful answer, so both have
 * to agree on the operation name and the namespace in kLegacy.
 */
#include "platform/soap/soap.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/soap/testing/fake_server.h"

namespace plx::soap {
namespace {

using testing::Envelope;
using testing::FakeServer;
using testing::FaultEnvelope;
using testing::Response;

constexpr const char* kLegacy = "http://services.example/webservices/legacy";

// The lambda captures by value, so the Call holds its own user and folder and can outlive the
// arguments. Values go in through pugixml's text(), which leaves the escaping to the serializer.
Call ChildFolders(const std::string& url, const std::string& user, const std::string& folder) {
  return {url + "/Portal/Services/Legacy/StorageManagement.asmx", kLegacy, "GetChildFolders",
          [=](pugi::xml_node op) {
            pugi::xml_node request = op.append_child("request");
            pugi::xml_node credentials = request.append_child("Credentials");
            credentials.append_child("Username").text() = user.c_str();
            credentials.append_child("Password").text() = "pw";
            request.append_child("FolderID").text() = folder.c_str();
          }};
}

// The default xmlns on the response element also covers inner, whose elements need no prefix.
// inner is inserted as markup, so callers escape their own text.
std::string Folders(std::string_view inner) {
  return Envelope(std::string("<GetChildFoldersResponse xmlns=\"") + kLegacy +
                  "\"><GetChildFoldersResult>" + std::string(inner) +
                  "</GetChildFoldersResult></GetChildFoldersResponse>");
}

TEST(SoapTest, RequestCarriesTheEnvelopeAndHeadersTheServiceExpects) {
  FakeServer server([](const testing::Request&) { return Response{200, "text/xml", Folders("")}; });
  ASSERT_FALSE(server.Url().empty());
  // The user name holds all five characters that XML predefines entities for, so a value pasted in
  // unescaped would show up in the checks below.
  const Reply reply = Perform(ChildFolders(server.Url(), "ann <&\"'> bo", "F1"));
  ASSERT_TRUE(reply.Ok()) << reply.message;

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const testing::Request& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, "/Portal/Services/Legacy/StorageManagement.asmx");
  EXPECT_EQ(r.soapAction, std::string("\"") + kLegacy + "/GetChildFolders\"");
  EXPECT_EQ(r.contentType, "text/xml; charset=utf-8");
  EXPECT_EQ(r.accept, "text/xml");

  // An independent reading of what was sent: the names escaped, the namespaces right.
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(r.body.c_str()));
  pugi::xml_node envelope = doc.document_element();
  EXPECT_EQ(LocalName(envelope), "Envelope");
  EXPECT_EQ(NamespaceOf(envelope), kEnvelopeNamespace);
  pugi::xml_node op = Child(Child(envelope, "Body"), "GetChildFolders");
  ASSERT_TRUE(op);
  EXPECT_EQ(NamespaceOf(op), kLegacy);
  pugi::xml_node request = Child(op, "request");
  EXPECT_EQ(NamespaceOf(Child(request, "FolderID")), kLegacy);
  EXPECT_EQ(ChildText(Child(request, "Credentials"), "Username"), "ann <&\"'> bo");
  EXPECT_EQ(ChildText(request, "FolderID"), "F1");
  // Looks at the raw bytes, not the parsed tree: the name's "<&" must have left as entities, so
  // the pair may not appear anywhere in the body.
  EXPECT_EQ(r.body.find("<&"), std::string::npos);
}

TEST(SoapTest, SoapActionJoinsNamespaceAndOperation) {
  // A namespace that already ends in "/" gets no second one; the next case has none and gets it
  // added.
  EXPECT_EQ(SoapAction("http://a.example/", "GetServerInfo"), "\"http://a.example/GetServerInfo\"");
  EXPECT_EQ(SoapAction("http://a.example/legacy", "GetChildDocuments"),
            "\"http://a.example/legacy/GetChildDocuments\"");
}

TEST(SoapTest, ResultIsReadByLocalNameAndNilReadsEmpty) {
  FakeServer server([](const testing::Request&) {
    return Response{200, "text/xml",
                    Folders("<Folders><FolderInfo><FolderID>7</FolderID><Name>R&amp;D</Name>"
                            "<ParentFolderID xsi:nil=\"true\" /></FolderInfo></Folders>")};
  });
  const Reply reply = Perform(ChildFolders(server.Url(), "u", "1"));
  ASSERT_TRUE(reply.Ok()) << reply.message;
  // These nodes are handles into the document that reply owns, so reply has to stay alive while
  // they are read.
  pugi::xml_node info = Child(Child(reply.Result(), "Folders"), "FolderInfo");
  EXPECT_EQ(ChildText(info, "Name"), "R&D");  // decoded once
  EXPECT_EQ(ChildText(info, "FolderID"), "7");
  // A nil element and an absent one both read as "", so ChildText alone cannot tell them apart.
  EXPECT_EQ(ChildText(info, "ParentFolderID"), "");
  EXPECT_EQ(ChildText(info, "Missing"), "");
}

// inMessage is a fragment the message must contain, which leaves the rest of the wording free to
// change.
struct FailureCase {
  const char* name;
  Response response;
  FailureKind kind;
  const char* inMessage;
};

TEST(SoapTest, EachFailureIsOnePlainMessage) {
  // Status 500 appears with and without a Fault: "boom" must give Http, while a Fault envelope
  // must give Fault despite the same status. The "other operation" answer is a valid envelope, but
  // its message has to name the operation that was asked for. Escaped markup in a detail must come
  // out as plain characters.
  const std::vector<FailureCase> cases = {
      {"http error", {404, "text/html", "<html>nope</html>"}, FailureKind::Http, "HTTP status 404"},
      {"server error without fault", {500, "text/plain", "boom"}, FailureKind::Http, "500"},
      {"not xml", {200, "text/xml", "this is not <xml"}, FailureKind::NotXml, "not XML"},
      {"xml, no envelope", {200, "text/xml", "<a><b/></a>"}, FailureKind::NotSoap, "not a SOAP"},
      {"other operation",
       {200, "text/xml", Envelope("<GetRootFolderInfoResponse/>")},
       FailureKind::NotSoap,
       "GetChildFolders"},
      {"fault with detail",
       {500, "text/xml", FaultEnvelope("Server was unable", "Folder &lt;b&gt;x&lt;/b&gt; gone")},
       FailureKind::Fault,
       "Folder <b>x</b> gone"},
      {"fault without detail",
       {500, "text/xml", FaultEnvelope("Access denied", "")},
       FailureKind::Fault,
       "Access denied"},
  };
  FakeServer server(nullptr);
  for (const FailureCase& c : cases) {
    // Capturing c by reference works because Perform returns within the same iteration, and the
    // next one installs a new handler before it calls.
    server.SetHandler([&](const testing::Request&) { return c.response; });
    const Reply reply = Perform(ChildFolders(server.Url(), "u", "1"));
    EXPECT_EQ(reply.failure, c.kind) << c.name;
    EXPECT_NE(reply.message.find(c.inMessage), std::string::npos)
        << c.name << ": " << reply.message;
    EXPECT_FALSE(reply.response) << c.name;
  }
}

// The detail holds an element here, and just its character content is kept: "<msg>Bad login</msg>"
// becomes "Bad login".
TEST(SoapTest, FaultKeepsDetailAndString) {
  FakeServer server([](const testing::Request&) {
    return Response{500, "text/xml", FaultEnvelope("Server was unable", "<msg>Bad login</msg>")};
  });
  const Reply reply = Perform(ChildFolders(server.Url(), "u", "1"));
  EXPECT_EQ(reply.faultString, "Server was unable");
  EXPECT_EQ(reply.faultDetail, "Bad login");
  EXPECT_EQ(reply.httpStatus, 500);
}

// With 200000 nested elements, a reader that recursed once per level could exhaust the stack, in
// parsing as well as in collecting text. The single "x" at the bottom proves that the walk reaches
// the deepest level. ReadAnswer is called directly, so no transfer is involved.
TEST(SoapTest, DeeplyNestedAnswerIsReadWithoutRunningOutOfStack) {
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<a>";
  deep += "x";
  for (int i = 0; i < 200000; ++i) deep += "</a>";
  const Reply reply =
      ReadAnswer(Folders("<Folders><FolderInfo><Name>" + deep + "</Name></FolderInfo></Folders>"),
                 200, "GetChildFolders");
  ASSERT_TRUE(reply.Ok()) << reply.message;
  EXPECT_EQ(ChildText(Child(Child(reply.Result(), "Folders"), "FolderInfo"), "Name"), "x");
}

TEST(SoapTest, SlowServerTimesOut) {
  FakeServer server([](const testing::Request&) {
    Response r{200, "text/xml", Folders("")};
    // The answer starts 500 ms after the client's 200 ms limit has passed, which leaves a wide
    // margin on a slow machine.
    r.delayMs = 700;
    return r;
  });
  Limits limits;
  limits.timeoutMs = 200;
  const Reply reply = Perform(ChildFolders(server.Url(), "u", "1"), limits);
  EXPECT_EQ(reply.failure, FailureKind::TimedOut) << reply.message;
}

TEST(SoapTest, AnswerAboveTheLimitIsNotRead) {
  FakeServer server([](const testing::Request&) {
    Response r{200, "text/xml", "<?xml version=\"1.0\"?><a>"};
    // The filler is 52428800 bytes against the default limit of 8388608. The <a> element is never
    // closed, so reading this text as XML could not succeed either; the expected TooLarge shows
    // that the size decides first.
    r.fillerBytes = std::size_t{50} << 20;  // 50 MB
    return r;
  });
  const Reply reply = Perform(ChildFolders(server.Url(), "u", "1"));
  EXPECT_EQ(reply.failure, FailureKind::TooLarge) << reply.message;
  EXPECT_NE(reply.message.find("8 MB"), std::string::npos);
}

TEST(SoapTest, ClosedPortIsUnreachable) {
  // A port nobody listens on: bound and closed again.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // getsockname reads the buffer size from len, then fills a with the port the kernel chose for
  // port 0.
  socklen_t len = sizeof a;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  const Reply reply =
      Perform(ChildFolders("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)), "u", "1"));
  EXPECT_EQ(reply.failure, FailureKind::Unreachable) << reply.message;
}

TEST(SoapTest, OnlyHttpsOrLoopbackHttpIsCalled) {
  struct Case {
    const char* url;
    bool allowed;
  };
  for (const Case& c : std::vector<Case>{{"https://repo.example/x.asmx", true},
                                         {"http://127.0.0.1:8080/x", true},
                                         {"http://127.9.9.9/x", true},
                                         {"http://localhost/x", true},
                                         {"http://[::1]:81/x", true},
                                         {"http://repo.example/x.asmx", false},
                                         {"http://127.0.0.1.evil.example/x", false},
                                         {"ftp://127.0.0.1/x", false},
                                         {"file:///etc/passwd", false},
                                         {"not an address", false},
                                         {"", false}}) {
    EXPECT_EQ(AddressRefusal(c.url).empty(), c.allowed) << c.url;
  }
  const Reply reply = Perform(ChildFolders("http://repo.example", "u", "1"));
  EXPECT_EQ(reply.failure, FailureKind::Address);
  EXPECT_NE(reply.message.find("https://"), std::string::npos);
}

}  // namespace
}  // namespace plx::soap
