// A server's answer as the client reads it: envelope, Fault, result, and the
// repository's reply texts built from it and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/repository/repository.h"
#include "platform/soap/soap.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const plx::soap::Reply reply = plx::soap::ReadAnswer(body, 200, "GetChildFolders");
  if (reply.Ok() != static_cast<bool>(reply.response)) std::abort();
  if (!reply.Ok() && reply.message.empty()) std::abort();  // every failure says why
  std::vector<plx::repository::Folder> folders;
  for (pugi::xml_node f : plx::soap::Child(reply.Result(), "Folders").children())
    folders.push_back({plx::soap::ChildText(f, "FolderID"), plx::soap::ChildText(f, "Name")});
  const std::string xml = plx::repository::FoldersXml(folders);
  const auto names = plx::repository::ElementValues(xml, "Name");
  if (names.size() != folders.size()) std::abort();  // names survive the round trip
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] != folders[i].name) std::abort();
  (void)plx::repository::ElementValues(body, "Name");
  return 0;
}
