/*
 * Builds a presenter card as tagged text and takes it apart again by searching for the same
 * literal tags, with no XML parser on either side. Writing goes from the struct through the text
 * builder to an encoded file; reading checks the file's type and size, loads and decodes its
 * bytes, then looks up each field. Because nothing is escaped, a form has to screen its values for
 * tags before a card is written. The folder listing stands apart and only finds where cards may
 * lie.
 */
#include "platform/ppt/presenter_card.h"

#include <algorithm>
#include <array>
#include <system_error>

#include <unistd.h>

#include "platform/ppt/xml_values.h"
#include "platform/base/openfile.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"

namespace ppt {

namespace fs = std::filesystem;

namespace {

// The names must match the tags written by PresenterCardText and looked up by ParsePresenterCard;
// a new field belongs in all three.
constexpr std::array<std::string_view, 8> kElements = {
    "PresenterInfo", "Name", "Title", "Email", "Bio", "AspectRatio", "Filename", "GUID"};

std::string Element(std::string_view name, std::string_view value) {
  std::string line;
  line.append("<").append(name).append(">").append(value);
  line.append("</").append(name).append(">\r\n");
  return line;
}

}  // namespace

std::string PresenterCardText(const PresenterInfo& card) {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-16\" ?>\r\n<PresenterInfo>\r\n";
  text += Element("Name", card.Name);
  text += Element("Title", card.Title);
  text += Element("Email", card.Email);
  text += Element("Bio", card.Bio);
  text += Element("AspectRatio", card.AspectRatio);
  text += Element("Filename", card.Filename);
  text += Element("GUID", card.GUID);
  text += "</PresenterInfo>";
  return text;
}

bool WritePresenterCard(const fs::path& file, const PresenterInfo& card) {
  return plx::WriteTextFile(file, PresenterCardText(card), plx::TextEncoding::Utf16LE);
}

PresenterInfo ParsePresenterCard(std::string_view text) {
  const auto value = [&](std::string_view element) {
    const std::string name(element);
    return GetXMLValue("<" + name + ">", "</" + name + ">", text);
  };
  PresenterInfo card;
  card.Name = value("Name");
  card.Title = value("Title");
  card.Email = value("Email");
  card.Bio = value("Bio");
  // A card without this element replaces the struct's default "1" with "", which Stretch() still
  // takes as keeping the aspect.
  card.AspectRatio = value("AspectRatio");
  card.Filename = value("Filename");
  card.GUID = value("GUID");
  return card;
}

std::optional<PresenterInfo> ReadPresenterCard(const fs::path& file) {
  // Opened without waiting: a FIFO or device in the card's place is no card.
  plx::OpenedFile f = plx::OpenRegularFile(file);
  if (!f) return std::nullopt;
  // Checked before the buffer is allocated, so the file's size bounds the memory used; exactly
  // 1,048,576 bytes still passes.
  if (static_cast<std::uintmax_t>(f.st.st_size) > kMaxPresenterCardBytes) {
    plx::Trace("Presenter card skipped, larger than 1 MB - " + file.string());
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(f.st.st_size), '\0');
  std::size_t got = 0;
  // One read may deliver less than asked, so each goes on at offset got.
  while (got < bytes.size()) {
    const ssize_t n = ::read(f.fd.get(), bytes.data() + got, bytes.size() - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // If the file shrank after its size was taken, this cuts the unfilled zero bytes before
  // decoding.
  bytes.resize(got);
  return ParsePresenterCard(plx::DecodeTextBytes(bytes));
}

std::string ForbiddenCardText(std::string_view value) {
  for (std::string_view name : kElements) {
    // The order of kElements decides, not the position in the value: "</Bio><Name>" gives
    // "<Name>". The match is exact, so "<bio>" passes.
    for (const std::string& tag : {"<" + std::string(name) + ">", "</" + std::string(name) + ">"}) {
      if (value.find(tag) != std::string_view::npos) return tag;
    }
  }
  return "";
}

plx::Result<std::vector<fs::path>> PresenterCardFolders(const fs::path& library) {
  std::vector<fs::path> folders;
  std::error_code ec;
  if (!fs::is_directory(library, ec)) return folders;
  fs::directory_iterator it(library, ec);
  if (ec)
    return plx::Failure{"The folder " + library.string() + " cannot be listed: " + ec.message()};
  for (fs::directory_iterator end; it != end; it.increment(ec)) {
    if (ec)
      return plx::Failure{"The folder " + library.string() + " cannot be listed: " + ec.message()};
    // A separate error code, so an entry whose type can't be told is left out without ending the
    // listing.
    std::error_code kind;
    if (it->is_directory(kind)) folders.push_back(it->path());
  }
  std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
    const std::string la = plx::ToLowerAscii(a.filename().string());
    const std::string lb = plx::ToLowerAscii(b.filename().string());
    // Names equal but for case, such as "Ann" and "ann", fall back to the exact name, which keeps
    // their order fixed.
    return la != lb ? la < lb : a.filename() < b.filename();
  });
  return folders;
}

}  // namespace ppt
