// An Office Open XML package (a zip of parts) opened with bounds on what an
// untrusted file may claim: entry count, part sizes, total size and the
// compression ratio of every part. Parts are read on demand; relationship
// targets are resolved inside the package and never climb out of it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

typedef struct zip zip_t;
typedef struct zip_source zip_source_t;

namespace pptx {

// What a package may hold before it is refused.
struct Limits {
  std::int64_t max_file_size = 2LL << 30;         // the .pptx itself
  std::int64_t max_entries = 20000;
  std::int64_t max_part_size = 512LL << 20;       // one uncompressed part
  std::int64_t max_total_size = 2LL << 30;        // all parts uncompressed
  std::int64_t max_xml_part_size = 64LL << 20;    // one XML part
  double max_ratio = 1000;                        // uncompressed / compressed, for parts over 1 MB
  int max_depth = 64;                             // nesting of groups and timing nodes
  int max_shapes_per_page = 20000;                // shapes of one slide, master or notes page
  std::size_t max_text_units = 1 << 20;           // UTF-16 units of one text frame
};

// A failure that names the file and what is wrong with it.
class PackageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Relationship {
  std::string id;
  std::string type;        // the last segment of the type URI ("slide", "image", …)
  std::string target;      // a part name ("ppt/slides/slide1.xml") or, when external, the URI
  bool external = false;
};

class Package {
 public:
  // Reads the file and checks its directory. Throws PackageError.
  static Package Open(const std::filesystem::path& file, const Limits& limits = {});
  // The same over bytes already in memory; name is used in messages.
  static Package FromBytes(std::string bytes, const std::string& name, const Limits& limits = {});
  Package(Package&&) noexcept;
  Package& operator=(Package&&) noexcept;
  ~Package();

  const std::string& name() const { return name_; }
  const Limits& limits() const { return limits_; }
  bool Has(const std::string& part) const;
  // The bytes of a part; throws PackageError when it is missing or broken.
  const std::string& Read(const std::string& part) const;
  // The first bytes of a part, at most `most` (fewer for a shorter part),
  // read without keeping them; throws PackageError as Read does.
  std::string ReadPrefix(const std::string& part, std::size_t most) const;
  // A reader of the part that touches nothing this object uses while it
  // lives (the package's bytes are shared with it): it may run on any
  // thread, each call reading the part afresh, uncached; it throws
  // PackageError as Read does. Throws at once for a missing part.
  std::function<std::string()> DetachedReader(const std::string& part) const;
  // A part parsed as XML; throws PackageError for broken XML.
  std::shared_ptr<pugi::xml_document> Xml(const std::string& part) const;
  // The relationships of a part ("" for the package's own); none when the
  // part has no relationship part. Targets that leave the package are dropped.
  const std::vector<Relationship>& Rels(const std::string& part) const;
  // The first relationship of a type, or the one with an id.
  std::optional<Relationship> RelOfType(const std::string& part, const std::string& type) const;
  std::optional<Relationship> RelById(const std::string& part, const std::string& id) const;
  std::string ContentType(const std::string& part) const;
  std::vector<std::string> PartNames() const;
  std::int64_t PartSize(const std::string& part) const;

  // The package with some parts replaced or added (all other entries copied as
  // they are stored), as the bytes of a new zip file. Throws PackageError.
  std::string Rewrite(const std::map<std::string, std::string>& parts) const;

 private:
  Package() = default;
  void Index();
  [[noreturn]] void Fail(const std::string& what) const;
  std::string name_;
  Limits limits_;
  std::shared_ptr<std::string> bytes_;
  zip_t* zip_ = nullptr;
  std::map<std::string, std::int64_t> entries_;   // part name -> zip index
  mutable std::map<std::string, std::string> cache_;
  mutable std::map<std::string, std::vector<Relationship>> rels_;
  std::map<std::string, std::string> defaults_;   // extension (lower case) -> content type
  std::map<std::string, std::string> overrides_;  // part name -> content type
};

// The folder part of a part name and the part a relative target names from it;
// nullopt when the target climbs out of the package.
std::optional<std::string> ResolveTarget(const std::string& source_part, const std::string& target);
// The relationship part of a part ("ppt/slides/_rels/slide1.xml.rels").
std::string RelsPartOf(const std::string& part);
// A target for a relationship from source to part, relative to the source's folder.
std::string RelativeTarget(const std::string& source_part, const std::string& part);

}  // namespace pptx
