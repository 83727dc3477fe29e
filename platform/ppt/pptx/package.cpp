/*
 * Opens a zip package held in memory, checks its directory against the limits and hands out its
 * parts as bytes, XML or relationship lists. Open reads a file and passes it to FromBytes, whose
 * last step, Index, fills the maps of entries and content types that the lookups depend on. Read
 * caches a part's bytes and Rels its parsed relationships, both in mutable members behind const
 * methods, while Xml parses anew on each call. The archive handle reads straight from bytes_,
 * which is shared with detached readers and stays unchanged; Rewrite therefore works on a copy and
 * returns a new zip.
 */
#include "platform/ppt/pptx/package.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/base/paths.h"
#include "platform/base/text.h"

namespace pptx {

namespace {

// Shortens a relationship type URI to its last word, so that one ending in "/relationships/slide"
// is compared as "slide" whatever comes before it.
std::string LastSegment(std::string_view uri) {
  const auto slash = uri.find_last_of('/');
  return std::string(slash == std::string_view::npos ? uri : uri.substr(slash + 1));
}

// The lower-case result matches the keys of defaults_: "ppt/media/image1.PNG" gives "png". A dot
// counts only after the last slash, since one in a folder name begins no extension.
std::string Extension(const std::string& part) {
  const auto slash = part.find_last_of('/');
  const auto dot = part.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return plx::ToLowerAscii(part.substr(dot + 1));
}

// Percent-escapes in targets ("my%20file.png") stand for their bytes.
std::string Unescape(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // An escape needs two hex digits after the sign; anything else, such as "100%" or "%zz", is
    // kept as it stands.
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

// Walks the target from the folder of source_part with a stack of path segments: from
// "ppt/slides/slide1.xml", "../media/image1.png" starts with ppt and slides, drops slides and ends
// as "ppt/media/image1.png". A target with a leading slash starts at the package root instead.
std::optional<std::string> ResolveTarget(const std::string& source_part, const std::string& target) {
  // Unescaping comes before the split, so that an escaped ".." or slash goes through the same
  // checks as a plain one.
  std::string t = Unescape(target);
  std::vector<std::string> parts;
  if (t.empty()) return std::nullopt;
  if (t[0] != '/') {
    const auto slash = source_part.find_last_of('/');
    if (slash != std::string::npos)
      for (auto& c : plx::Split(source_part.substr(0, slash), "/")) parts.push_back(c);
  }
  for (auto& c : plx::Split(t, "/")) {
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      // Tested at each step up, so "../../../ppt/a.xml" from ppt/slides is refused although it
      // would come back down.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
      continue;
    }
    // A backslash is a separator on some systems, and a NUL would end the name early where it is
    // passed as a C string.
    if (c.find('\\') != std::string::npos || c.find('\0') != std::string::npos) return std::nullopt;
    parts.push_back(c);
  }
  if (parts.empty()) return std::nullopt;
  std::string out;
  for (auto& c : parts) out += (out.empty() ? "" : "/") + c;
  return out;
}

std::string RelsPartOf(const std::string& part) {
  const auto slash = part.find_last_of('/');
  if (slash == std::string::npos) return "_rels/" + part + ".rels";
  return part.substr(0, slash) + "/_rels/" + part.substr(slash + 1) + ".rels";
}

// From "ppt/slides/slide1.xml" to "ppt/media/image1.png" the shared folder is ppt, so common is 1;
// one "../" leaves slides and the rest of the target's path follows, giving "../media/image1.png".
// The loop stops short of the last piece of dst, so the file name is kept even when both parts
// share a folder.
std::string RelativeTarget(const std::string& source_part, const std::string& part) {
  auto src = plx::Split(source_part, "/");
  src.pop_back();
  auto dst = plx::Split(part, "/");
  std::size_t common = 0;
  while (common < src.size() && common + 1 < dst.size() && src[common] == dst[common]) ++common;
  std::string out;
  for (std::size_t i = common; i < src.size(); ++i) out += "../";
  for (std::size_t i = common; i < dst.size(); ++i) out += dst[i] + (i + 1 < dst.size() ? "/" : "");
  return out;
}

// zip_ is already null from its initializer when the assignment tests it, so nothing is discarded
// here.
Package::Package(Package&& o) noexcept { *this = std::move(o); }
Package& Package::operator=(Package&& o) noexcept {
  if (this != &o) {
    // The old archive goes first, while bytes_ still holds the buffer it reads from.
    if (zip_) zip_discard(zip_);
    name_ = std::move(o.name_);
    limits_ = o.limits_;
    bytes_ = std::move(o.bytes_);
    // Leaving null behind keeps the other object's destructor from discarding the same archive.
    // The handle stays valid because moving the shared_ptr leaves the buffer where it is.
    zip_ = std::exchange(o.zip_, nullptr);
    entries_ = std::move(o.entries_);
    cache_ = std::move(o.cache_);
    rels_ = std::move(o.rels_);
    defaults_ = std::move(o.defaults_);
    overrides_ = std::move(o.overrides_);
  }
  return *this;
}
Package::~Package() {
  if (zip_) zip_discard(zip_);
}

void Package::Fail(const std::string& what) const { throw PackageError(name_ + ": " + what); }

Package Package::Open(const std::filesystem::path& file, const Limits& limits) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) throw PackageError(file.string() + ": the file cannot be read");
  // Checked before the read, so that an over-large file is not brought into memory.
  if (static_cast<std::int64_t>(size) > limits.max_file_size)
    throw PackageError(file.string() + ": the file is too large (" + std::to_string(size) + " bytes)");
  auto bytes = plx::ReadFileBytes(file);
  if (!bytes) throw PackageError(file.string() + ": the file cannot be read");
  return FromBytes(std::move(*bytes), file.string(), limits);
}

Package Package::FromBytes(std::string bytes, const std::string& name, const Limits& limits) {
  Package p;
  p.name_ = name;
  p.limits_ = limits;
  // The shared_ptr keeps the string at one address when the Package is moved, and alive for
  // readers made by DetachedReader.
  p.bytes_ = std::make_shared<std::string>(std::move(bytes));
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves ownership of the buffer with bytes_: libzip reads it in place and does not free
  // it.
  zip_source_t* src = zip_source_buffer_create(p.bytes_->data(), p.bytes_->size(), 0, &error);
  if (!src) p.Fail("the file cannot be read");
  p.zip_ = zip_open_from_source(src, ZIP_RDONLY, &error);
  if (!p.zip_) {
    // A failed open leaves the source with the caller; after a successful one it belongs to the
    // archive.
    zip_source_free(src);
    // libzip's reason says what is wrong: not a zip at all, cut short, inconsistent.
    const int code = zip_error_code_zip(&error);
    const std::string reason = plx::ToLowerAscii(zip_error_strerror(&error));
    zip_error_fini(&error);
    if (code == ZIP_ER_NOZIP) p.Fail("not a presentation file (not a zip package: " + reason + ")");
    p.Fail("the zip package is damaged (" + reason + ")");
  }
  zip_error_fini(&error);
  p.Index();
  return p;
}

// Holds the sizes stated in the directory to the limits before unpacking any part; ReadEntry later
// holds whole parts to those sizes. The content types come last because Xml finds their part
// through entries_.
void Package::Index() {
  const zip_int64_t n = zip_get_num_entries(zip_, 0);
  if (n <= 0) Fail("not a presentation file (the package is empty)");
  if (n > limits_.max_entries) Fail("too many entries in the package (" + std::to_string(n) + ")");
  std::int64_t total = 0;
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(zip_, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name) continue;
    std::string part = st.name;
    if (!part.empty() && part.back() == '/') continue;  // a folder entry
    const auto size = static_cast<std::int64_t>(st.size);
    if (size > limits_.max_part_size) Fail("part " + part + " is too large (" + std::to_string(size) + " bytes)");
    total += size;
    if (total > limits_.max_total_size) Fail("the parts are too large together (over " + std::to_string(limits_.max_total_size) + " bytes)");
    // Parts up to 1 MiB skip this test. With the default ratio of 1000, a part of 2097152 bytes
    // packed into 2000 is refused, since 1000 * 2000 is less. A stated compressed size of 0 counts
    // as 1.
    if (size > (1 << 20) && static_cast<double>(size) > limits_.max_ratio * static_cast<double>(std::max<zip_uint64_t>(st.comp_size, 1)))
      Fail("part " + part + " is compressed beyond any plausible ratio (a zip bomb)");
    // emplace keeps the first entry of a name that occurs twice; the later one still counts
    // towards the total.
    entries_.emplace(std::move(part), i);
  }
  if (!Has("[Content_Types].xml")) Fail("the package has no content types part ([Content_Types].xml)");
  auto doc = Xml("[Content_Types].xml");
  for (auto node : doc->document_element().children()) {
    // Comparing only the end of the name accepts a namespace prefix, as in "ct:Default".
    const std::string tag = node.name();
    if (tag.ends_with("Default"))
      defaults_[plx::ToLowerAscii(node.attribute("Extension").as_string())] = node.attribute("ContentType").as_string();
    else if (tag.ends_with("Override")) {
      // Names in entries_ have no leading slash, so it is cut here for ContentType to find the
      // part under the same name.
      std::string part = node.attribute("PartName").as_string();
      if (!part.empty() && part[0] == '/') part.erase(0, 1);
      overrides_[part] = node.attribute("ContentType").as_string();
    }
  }
}

bool Package::Has(const std::string& part) const { return entries_.contains(part); }

// The uncompressed size as the directory states it; -1 for a part that is missing or cannot be
// looked up.
std::int64_t Package::PartSize(const std::string& part) const {
  auto it = entries_.find(part);
  if (it == entries_.end()) return -1;
  zip_stat_t st;
  if (zip_stat_index(zip_, static_cast<zip_uint64_t>(it->second), 0, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.size);
}

// The names come in the map's byte order, not in the order of the zip.
std::vector<std::string> Package::PartNames() const {
  std::vector<std::string> out;
  for (auto& [name, index] : entries_) out.push_back(name);
  return out;
}

namespace {

// Entry `index` of zip, whole (most: its size) or its first `most` bytes;
// the reason it cannot be read in *why.
std::string ReadEntry(zip_t* zip, zip_uint64_t index, std::int64_t size, std::size_t most,
                      std::string* why) {
  // Callers have to test *why before using the result: a damaged entry still returns its buffer,
  // with zeros where nothing was read.
  zip_file_t* f = zip_fopen_index(zip, index, 0);
  if (!f) {
    *why = std::string("cannot be read (") + zip_strerror(zip) + ")";
    return {};
  }
  // A part of exactly `most` bytes counts as whole. libzip compares the checksum at the end of the
  // entry, so a shorter prefix is returned without that check.
  const bool whole = static_cast<std::uint64_t>(size) <= most;
  const std::int64_t wanted = whole ? size : static_cast<std::int64_t>(most);
  std::string data(static_cast<std::size_t>(wanted), '\0');
  zip_int64_t got = wanted > 0 ? zip_fread(f, data.data(), static_cast<zip_uint64_t>(wanted)) : 0;
  char extra = 0;
  // Reading past the stated size either ends or fails the checksum.
  const zip_int64_t more = whole && got == size ? zip_fread(f, &extra, 1) : 0;
  // libzip's reason (a checksum, the compressed data) stays in the message.
  if (got < 0 || more < 0)
    *why = "is damaged (" + plx::ToLowerAscii(zip_file_strerror(f)) + ")";
  else if (got != wanted || more != 0)
    *why = "is damaged (not the size the directory gives)";
  zip_fclose(f);
  return data;
}

}  // namespace

// The reference stays valid while other parts are read, since map nodes do not move. A const call
// may write cache_, so threads sharing one Package need a lock or a DetachedReader.
const std::string& Package::Read(const std::string& part) const {
  if (auto c = cache_.find(part); c != cache_.end()) return c->second;
  auto it = entries_.find(part);
  if (it == entries_.end()) Fail("part " + part + " is missing");
  const std::int64_t size = PartSize(part);
  std::string why;
  std::string data =
      ReadEntry(zip_, static_cast<zip_uint64_t>(it->second), size, static_cast<std::size_t>(size), &why);
  if (!why.empty()) Fail("part " + part + " " + why);
  return cache_.emplace(part, std::move(data)).first->second;
}

// Takes the prefix from the cache when Read has already been there; otherwise it unpacks only what
// is asked for and leaves the cache alone.
std::string Package::ReadPrefix(const std::string& part, std::size_t most) const {
  if (auto c = cache_.find(part); c != cache_.end()) return c->second.substr(0, most);
  auto it = entries_.find(part);
  if (it == entries_.end()) Fail("part " + part + " is missing");
  std::string why;
  std::string data = ReadEntry(zip_, static_cast<zip_uint64_t>(it->second), PartSize(part), most, &why);
  if (!why.empty()) Fail("part " + part + " " + why);
  return data;
}

std::function<std::string()> Package::DetachedReader(const std::string& part) const {
  auto it = entries_.find(part);
  if (it == entries_.end()) Fail("part " + part + " is missing");
  const std::int64_t size = PartSize(part);
  // Captures copies and the shared buffer but not `this`, so the reader may outlive the Package. A
  // libzip handle must not be used by two threads at once, hence an archive of its own for each
  // call; the entry index fits it because the bytes are the same.
  return [bytes = bytes_, index = static_cast<zip_uint64_t>(it->second), size, part,
          name = name_]() -> std::string {
    // The return type is there only so that `return fail(...)` fits the reader's own; the call
    // itself throws.
    const auto fail = [&](const std::string& why) -> std::string {
      throw PackageError(name + ": part " + part + " " + why);
    };
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &error);
    zip_t* zip = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!zip) {
      if (src) zip_source_free(src);
      return fail("cannot be read");
    }
    std::string why;
    std::string data = ReadEntry(zip, index, size, static_cast<std::size_t>(size), &why);
    zip_discard(zip);
    return why.empty() ? data : fail(why);
  };
}

// The caller gets a document of its own: load_buffer copies the text, so editing the tree does not
// alter the cached part.
std::shared_ptr<pugi::xml_document> Package::Xml(const std::string& part) const {
  // A missing part has size -1 and passes this test; Read then reports it.
  if (PartSize(part) > limits_.max_xml_part_size) Fail("part " + part + " is too large for an XML part");
  auto doc = std::make_shared<pugi::xml_document>();
  const std::string& text = Read(part);
  // parse_ws_pcdata_single keeps white space that is an element's only content, so a text run of a
  // single space survives, while the indentation between elements is dropped.
  auto r = doc->load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!r) Fail("part " + part + " is not well-formed XML (" + r.description() + " at offset " + std::to_string(r.offset) + ")");
  if (!doc->document_element()) Fail("part " + part + " holds no XML element");
  return doc;
}

// The list is kept under the part's name even when empty, so a part without relationships is
// looked up in the zip only once.
const std::vector<Relationship>& Package::Rels(const std::string& part) const {
  if (auto it = rels_.find(part); it != rels_.end()) return it->second;
  std::vector<Relationship> out;
  const std::string rels_part = part.empty() ? "_rels/.rels" : RelsPartOf(part);
  if (Has(rels_part)) {
    auto doc = Xml(rels_part);
    for (auto r : doc->document_element().children()) {
      if (!std::string_view(r.name()).ends_with("Relationship")) continue;
      Relationship rel;
      rel.id = r.attribute("Id").as_string();
      rel.type = LastSegment(r.attribute("Type").as_string());
      rel.external = plx::EqualsNoCase(r.attribute("TargetMode").as_string(), "External");
      const std::string target = r.attribute("Target").as_string();
      if (rel.external) {
        // An external target is a URI and no part name, so it is stored as written, escapes
        // included.
        rel.target = target;
      } else {
        auto resolved = ResolveTarget(part, target);
        if (!resolved) continue;  // climbs out of the package: never followed
        rel.target = *resolved;
      }
      out.push_back(std::move(rel));
    }
  }
  return rels_.emplace(part, std::move(out)).first->second;
}

// The type is the short form that Rels stores, such as "slide", not the full URI. With several
// matches the first in the relationship part wins.
std::optional<Relationship> Package::RelOfType(const std::string& part, const std::string& type) const {
  for (auto& r : Rels(part))
    if (r.type == type) return r;
  return std::nullopt;
}

std::optional<Relationship> Package::RelById(const std::string& part, const std::string& id) const {
  for (auto& r : Rels(part))
    if (r.id == id) return r;
  return std::nullopt;
}

// An override for the exact name goes before the default for its extension; with neither the
// result is empty.
std::string Package::ContentType(const std::string& part) const {
  if (auto it = overrides_.find(part); it != overrides_.end()) return it->second;
  if (auto it = defaults_.find(Extension(part)); it != defaults_.end()) return it->second;
  return {};
}

// Replaces the parts whose names exist and adds the others. Content types and relationships are
// parts like the rest here, so a caller that adds a part passes their new text in the same map.
// This object keeps reading the old bytes afterwards.
std::string Package::Rewrite(const std::map<std::string, std::string>& parts) const {
  // A writable copy of the package in memory: libzip copies the entries left
  // alone as they are stored and writes only the replaced and added ones.
  zip_error_t error;
  zip_error_init(&error);
  // libzip takes the copy over: it may free it when the archive is rewritten.
  void* copy = std::malloc(std::max<std::size_t>(bytes_->size(), 1));
  // The block comes from malloc because libzip releases it with free. At least one byte is asked
  // for, as malloc(0) may return null and look like a failure.
  if (!copy) Fail("cannot make room for the saved package");
  std::memcpy(copy, bytes_->data(), bytes_->size());
  zip_source_t* src = zip_source_buffer_create(copy, bytes_->size(), 1, &error);
  if (!src) {
    // Without a source nobody else owns the block yet.
    std::free(copy);
    Fail("cannot make room for the saved package");
  }
  // The archive drops its reference when it closes; this extra one keeps the source, and the new
  // zip in it, readable afterwards.
  zip_source_keep(src);
  auto free_src = [&] { zip_source_free(src); };
  zip_t* za = zip_open_from_source(src, 0, &error);
  if (!za) {
    free_src();
    Fail("cannot reopen the package for saving");
  }
  std::vector<std::string> keep;  // the buffers must live until zip_close
  // Reserving keeps the strings from moving as more are added; a short string may hold its bytes
  // inside the object, and the sources point at them.
  keep.reserve(parts.size());
  for (auto& [part, data] : parts) {
    keep.push_back(data);
    zip_source_t* s = zip_source_buffer(za, keep.back().data(), keep.back().size(), 0);
    const zip_int64_t index = zip_name_locate(za, part.c_str(), 0);
    const bool ok = s && (index >= 0 ? zip_file_replace(za, static_cast<zip_uint64_t>(index), s, 0) == 0
                                     : zip_file_add(za, part.c_str(), s, ZIP_FL_ENC_UTF_8) >= 0);
    if (!ok) {
      // A source belongs to the archive only once it has been replaced or added successfully;
      // until then it is freed here.
      if (s) zip_source_free(s);
      zip_discard(za);
      free_src();
      Fail("cannot store part " + part);
    }
  }
  // The zip is written here, into src. Success also frees za, whereas after a failure it still has
  // to be discarded.
  if (zip_close(za) != 0) {
    const std::string why = zip_strerror(za);
    zip_discard(za);
    free_src();
    Fail("cannot write the package (" + why + ")");
  }
  std::string out;
  zip_stat_t st;
  if (zip_source_stat(src, &st) == 0 && zip_source_open(src) == 0) {
    out.resize(static_cast<std::size_t>(st.size));
    const zip_int64_t got = zip_source_read(src, out.data(), st.size);
    zip_source_close(src);
    // A short read empties the result, so that the test below reports it instead of returning a
    // cut-off zip.
    if (got != static_cast<zip_int64_t>(st.size)) out.clear();
  }
  free_src();
  if (out.empty()) Fail("cannot read back the saved package");
  return out;
}

}  // namespace pptx
