// Reads a saved document back for tests: its parts by name, XML parts parsed
// with pugixml, and the few questions the tests ask of WordprocessingML.
#pragma once

#include <zip.h>

#include <filesystem>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace word::testing {

class Docx {
 public:
  explicit Docx(const std::filesystem::path& file) {
    int error = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!za) return;
    for (zip_int64_t i = 0, n = zip_get_num_entries(za, 0); i < n; ++i) {
      zip_stat_t st;
      if (zip_stat_index(za, i, 0, &st) != 0) continue;
      std::string bytes(st.size, '\0');
      if (zip_file_t* f = zip_fopen_index(za, i, 0)) {
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
      }
      parts_[st.name] = std::move(bytes);
    }
    zip_discard(za);
  }
  bool Ok() const { return parts_.count("word/document.xml") > 0; }
  const std::map<std::string, std::string>& parts() const { return parts_; }
  std::string Part(const std::string& name) const {
    auto it = parts_.find(name);
    return it == parts_.end() ? std::string() : it->second;
  }
  // The part parsed; an empty document (and a test failure) when it is not well-formed.
  std::shared_ptr<pugi::xml_document> Xml(const std::string& name) const {
    auto doc = std::make_shared<pugi::xml_document>();
    const std::string bytes = Part(name);
    // Blanks in w:t elements are text (xml:space="preserve").
    if (!doc->load_buffer(bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata))
      doc->reset();
    return doc;
  }

 private:
  std::map<std::string, std::string> parts_;
};

// The text of a paragraph (w:t pieces, w:tab as "\t", w:br as "\n").
inline std::string ParagraphText(const pugi::xml_node& p) {
  std::string text;
  pugi::xpath_node_set set = p.select_nodes(".//w:t|.//w:tab|.//w:br");
  set.sort();
  for (const pugi::xpath_node& x : set) {
    const pugi::xml_node n = x.node();
    const std::string_view name = n.name();
    if (name == "w:t")
      text += n.child_value();
    else if (name == "w:tab")
      text += '\t';
    else
      text += '\n';
  }
  return text;
}

// Whether a run property toggle (w:b, w:i) is on: present and not "0" or "false".
inline bool On(const pugi::xml_node& rpr, const char* name) {
  const pugi::xml_node toggle = rpr.child(name);
  const std::string_view value = toggle.attribute("w:val").value();
  return toggle && value != "0" && value != "false";
}

inline std::vector<pugi::xml_node> Nodes(const pugi::xml_node& from, const char* xpath) {
  std::vector<pugi::xml_node> out;
  for (pugi::xpath_node n : from.select_nodes(xpath)) out.push_back(n.node());
  return out;
}

}  // namespace word::testing
