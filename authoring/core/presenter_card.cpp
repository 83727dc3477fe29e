/*
 * Turns a presenter card into a small XML text and back by plain text work, without an XML parser.
 * Values are written exactly as given, so a value holding one of the card's own tags would blur
 * where an element ends; ForbiddenCardText finds such a tag in a value. Reading checks the file's
 * kind and size first, then hands the whole text to ParsePresenterCard, which looks up each
 * element on its own.
 */
#include "authoring/core/presenter_card.h"

#include <array>
#include <system_error>

#include "authoring/core/xml_values.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"

namespace authoring {

namespace fs = std::filesystem;

namespace {

// Holds the root element as well as the seven value elements, since a root tag inside a value is
// refused too.
constexpr std::array<std::string_view, 8> kElements = {
    "PresenterInfo", "Name", "Title", "Email", "Bio", "AspectRatio", "Filename", "GUID"};

std::string Element(std::string_view name, std::string_view value) {
  std::string line;
  line.append("<").append(name).append(">").append(value);
  line.append("</").append(name).append(">\r\n");
  return line;
}

}  // namespace

std::string PresenterCardText(const PresenterCard& card) {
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

bool WritePresenterCard(const fs::path& file, const PresenterCard& card) {
  return plx::WriteTextFile(file, PresenterCardText(card), plx::TextEncoding::Utf16LE);
}

PresenterCard ParsePresenterCard(std::string_view text) {
  const auto value = [&](std::string_view element) {
    const std::string name(element);
    return GetXMLValue("<" + name + ">", "</" + name + ">", text);
  };
  PresenterCard card;
  card.Name = value("Name");
  card.Title = value("Title");
  card.Email = value("Email");
  card.Bio = value("Bio");
  card.AspectRatio = value("AspectRatio");
  card.Filename = value("Filename");
  card.GUID = value("GUID");
  return card;
}

std::optional<PresenterCard> ReadPresenterCard(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  // The size is checked before the read, so an oversized file is never loaded; a file of exactly
  // the limit still passes.
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  if (size > kMaxPresenterCardBytes) {
    plx::Trace("Presenter card skipped, larger than 1 MB - " + file.string());
    return std::nullopt;
  }
  const std::optional<std::string> text = plx::ReadTextFile(file);
  if (!text) return std::nullopt;
  return ParsePresenterCard(*text);
}

// Tags must match exactly, letter case included. The list order decides which one is reported:
// "</Bio><Name>" gives "<Name>", as Name precedes Bio in kElements.
std::string ForbiddenCardText(std::string_view value) {
  for (std::string_view name : kElements) {
    for (const std::string& tag : {"<" + std::string(name) + ">", "</" + std::string(name) + ">"}) {
      if (value.find(tag) != std::string_view::npos) return tag;
    }
  }
  return "";
}

}  // namespace authoring
