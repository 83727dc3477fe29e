// Saving: tags and custom document properties written back into the package
// they came from, or a whole new package for a presentation made in memory.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/ppt/pptx/newpackage.h"
#include "platform/ppt/pptx/record.h"
#include "platform/ppt/pptx/xml.h"

namespace pptx {

namespace {

using pugi::xml_node;
using DocPtr = std::shared_ptr<pugi::xml_document>;

constexpr const char* kCtTags = "application/vnd.openxmlformats-officedocument.presentationml.tags+xml";
constexpr const char* kCtCustom = "application/vnd.openxmlformats-officedocument.custom-properties+xml";
constexpr const char* kNsPkgRels = "http://schemas.openxmlformats.org/package/2006/relationships";

// Order counts: the same properties in another sequence compare as different, and the custom
// properties part is then written again.
bool SameProperties(const std::vector<ppt::DocumentProperty>& a, const std::vector<ppt::DocumentProperty>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].Name != b[i].Name || a[i].Type != b[i].Type || a[i].Value != b[i].Value ||
        a[i].LinkToContent != b[i].LinkToContent || a[i].LinkSource != b[i].LinkSource)
      return false;
  return true;
}

// ---- Changing a loaded package ------------------------------------------------------

class Patcher {
 public:
  // Edits are collected beside the loaded package, which stays unchanged while the patcher runs:
  // parsed parts in docs_, finished text in parts_. Both references point into the record, so the
  // record must outlive the patcher and its package must not be replaced before the patcher is
  // done.
  explicit Patcher(LoadRecord& rec) : rec_(rec), pkg_(rec.package) {}

  std::map<std::string, std::string> Run(const ppt::Presentation& p);
  // Owners of the slides and shapes written as new parts, to join the record
  // once the package is saved.
  std::vector<TagOwner>& added() { return added_; }

 private:
  DocPtr Doc(const std::string& part) {
    // Each part is parsed once and shared, so later steps see the edits of earlier ones. Whatever
    // enters docs_ is serialized by Run, even if nobody changes it; a step that merely reads a
    // part must take it out again, as SyncSlides does.
    if (auto it = docs_.find(part); it != docs_.end()) return it->second;
    return docs_[part] = pkg_.Xml(part);
  }
  DocPtr RelsDoc(const std::string& part) {
    // An empty part name means the package itself, whose relationships are in _rels/.rels. A part
    // without a relationships file gets a new, empty list, kept in docs_ so that it is written
    // with the rest.
    const std::string rels = part.empty() ? "_rels/.rels" : RelsPartOf(part);
    if (auto it = docs_.find(rels); it != docs_.end()) return it->second;
    if (pkg_.Has(rels)) return docs_[rels] = pkg_.Xml(rels);
    auto doc = std::make_shared<pugi::xml_document>();
    SetAttr(StartPart(*doc, "Relationships"), "xmlns", kNsPkgRels);
    return docs_[rels] = doc;
  }
  std::string AddRel(const std::string& source, const std::string& type, const std::string& target) {
    auto root = RelsDoc(source)->document_element();
    std::set<std::string> ids;
    for (auto r : root.children()) ids.insert(r.attribute("Id").as_string());
    std::string id;
    // Starting at the count plus one usually finds a free id at once, and the set catches gaps:
    // with rId1 and rId3 present, rId3 is tried first, found taken, and rId4 is used. Ids added
    // earlier in this save count too, because the document is the shared one.
    for (int n = static_cast<int>(ids.size()) + 1;; ++n)
      if (!ids.contains(id = "rId" + std::to_string(n))) break;
    auto r = root.append_child("Relationship");
    r.append_attribute("Id") = id.c_str();
    r.append_attribute("Type") = (std::string(kRelTypeBase) + type).c_str();
    r.append_attribute("Target") = RelativeTarget(source.empty() ? "x" : source, target).c_str();
    return id;
  }
  // Appends without looking for an entry of the same name, so call it once for each new part.
  void AddOverride(const std::string& part, const char* content_type) {
    auto root = Doc("[Content_Types].xml")->document_element();
    auto o = root.append_child("Override");
    o.append_attribute("PartName") = ("/" + part).c_str();
    o.append_attribute("ContentType") = content_type;
  }
  std::string NewPart(const std::string& stem, const std::string& ext) {
    for (int n = 1;; ++n) {
      std::string part = stem + std::to_string(n) + ext;
      // A name must be free in the package, among the written texts, among the opened documents
      // and among the names already handed out. The last check matters because a writer may ask
      // for several names before it stores a part: with slide1 and slide2 in the package, two
      // requests give slide3 and slide4.
      if (!pkg_.Has(part) && !parts_.contains(part) && !docs_.contains(part) && reserved_.insert(part).second) return part;
    }
  }
  // The r: prefix of a part's root, declared when missing.
  std::string RelPrefix(xml_node root) {
    // A prefix the root already binds to the namespace is reused, whatever it is called; callers
    // must build attribute names from the returned value and not assume "r".
    std::string prefix = PrefixOf(root, kNsRel);
    if (prefix.empty()) {
      prefix = "r";
      root.append_attribute("xmlns:r") = kNsRel;
    }
    return prefix;
  }
  void WriteTags(TagOwner& owner, const std::vector<std::pair<std::string, std::string>>& items);
  void SyncSlides(const ppt::Presentation& p);
  void SyncShapes(const ppt::Presentation& p);
  void SyncLooks(const ppt::Presentation& p);
  void SyncBoxes();
  void SyncControls();
  void StoreParts(const std::vector<pptx::NewPart>& parts);
  void AddOwners(const std::string& part,
                 const std::vector<std::pair<const ppt::Tags*, std::string>>& tag_parts,
                 const std::vector<std::pair<const ppt::Shape*, std::string>>& control_parts,
                 const ppt::SlidePtr& slide, const std::vector<ppt::ShapePtr>& shapes);
  PartNamer Namer() {
    // The callback holds this, so it must not be kept longer than the patcher. The same goes for
    // the one from RelsOf, which takes its own copy of source.
    return [this](const std::string& stem, const std::string& ext) { return NewPart(stem, ext); };
  }
  RelMaker RelsOf(const std::string& source) {
    return [this, source](const std::string& type, const std::string& target) {
      return AddRel(source, type, target);
    };
  }
  // The live slides read from the package, by part.
  std::map<std::string, ppt::SlidePtr> LiveSlides(const ppt::Presentation& p) const;
  xml_node OwnerElement(const TagOwner& owner, const DocPtr& doc);

  LoadRecord& rec_;
  const Package& pkg_;
  // Parts opened for editing, by name; Run serializes them last, so they replace a text of the
  // same name in parts_.
  std::map<std::string, DocPtr> docs_;
  // Finished contents by part name, which Run returns for the package to be rewritten with.
  std::map<std::string, std::string> parts_;
  // Names NewPart has given out in this save, whether or not a part was stored under them.
  std::set<std::string> reserved_;
  // Set once this save has declared the png extension; pkg_ still shows the loaded content types
  // and cannot tell.
  bool png_default_ = false;
  std::vector<TagOwner> added_;
};

void Patcher::AddOwners(const std::string& part,
                        const std::vector<std::pair<const ppt::Tags*, std::string>>& tag_parts,
                        const std::vector<std::pair<const ppt::Shape*, std::string>>& control_parts,
                        const ppt::SlidePtr& slide, const std::vector<ppt::ShapePtr>& shapes) {
  auto tags_part = [&](const ppt::Tags* tags) {
    // Tags are matched by address, so the lists must come from the same objects that were just
    // written. No match gives an empty name, and the first tags such an owner gets later make a
    // new part.
    for (auto& [t, name] : tag_parts)
      if (t == tags) return name;
    return std::string();
  };
  if (slide) {
    TagOwner o;
    o.kind = TagOwner::kSlide;
    o.slide = slide;
    o.part = part;
    o.tags_part = tags_part(&slide->Tags());
    // New owners wait in added_ and not in the record, which takes them over after the file is
    // written; a save that fails on the way leaves them out of it.
    added_.push_back(std::move(o));
  }
  for (auto& s : shapes) {
    TagOwner o;
    o.kind = TagOwner::kShape;
    o.shape = s;
    o.part = part;
    o.shape_id = s->Id();
    o.tags_part = tags_part(&s->Tags());
    for (auto& [shape, control] : control_parts)
      if (shape == s.get()) o.control_part = control;
    added_.push_back(std::move(o));
    // Members of a group are recorded too, under the same slide part, to any depth.
    if (auto* items = s->group_items_raw())
      AddOwners(part, tag_parts, control_parts, nullptr, items->list());
  }
}

void Patcher::StoreParts(const std::vector<pptx::NewPart>& parts) {
  for (auto& part : parts) {
    parts_[part.name] = part.data;
    // A part with its own content type gets an override. A png relies on a default for its
    // extension, declared at most once and only if the package knows no type for the name.
    if (!part.content_type.empty()) {
      AddOverride(part.name, part.content_type.c_str());
    } else if (part.name.ends_with(".png") && pkg_.ContentType(part.name).empty() && !png_default_) {
      auto root = Doc("[Content_Types].xml")->document_element();
      auto d = root.prepend_child("Default");
      d.append_attribute("Extension") = "png";
      d.append_attribute("ContentType") = "image/png";
      png_default_ = true;
    }
  }
}

std::map<std::string, ppt::SlidePtr> Patcher::LiveSlides(const ppt::Presentation& p) const {
  std::map<std::string, ppt::SlidePtr> live;  // slide part -> slide still in the presentation
  // A weak pointer that still locks does not prove that the slide is in the deck, as other code
  // may hold a deleted slide. It counts as live only when the presentation's list contains it.
  for (auto& o : rec_.owners)
    if (o.kind == TagOwner::kSlide)
      if (auto s = o.slide.lock())
        for (auto& slide : p.Slides().list())
          if (slide.get() == s.get()) live[o.part] = slide;
  return live;
}

bool SameBackground(ppt::FillFormat fill, const TagOwner& o) {
  // The fill is a copy because its picture is taken out before the comparison, just as Remember
  // did with the saved one. Pictures are compared by ownership: when neither comes before the
  // other, they share one owner. Another picture object with equal contents therefore counts as a
  // change.
  const auto picture = fill.picture.Identity();
  fill.picture = {};
  return fill == o.saved_background && !picture.owner_before(o.saved_background_picture) &&
         !o.saved_background_picture.owner_before(picture);
}

// A loaded slide whose own background or master shapes switch changed gets
// them written anew.
void Patcher::SyncLooks(const ppt::Presentation& p) {
  const auto live = LiveSlides(p);
  for (auto& o : rec_.owners) {
    if (o.kind != TagOwner::kSlide || !live.contains(o.part)) continue;
    auto& slide = *live.at(o.part);
    // While the slide follows its master, its own background is not compared, so a change there is
    // written once the slide stops following.
    if (slide.FollowMasterBackground == o.saved_follow_master_background &&
        slide.DisplayMasterShapes == o.saved_display_master_shapes &&
        (slide.FollowMasterBackground || SameBackground(slide.Background(), o)))
      continue;
    auto root = Doc(o.part)->document_element();
    if (PrefixOf(root, kNsPml) != "p" || PrefixOf(root, kNsDml) != "a" ||
        PrefixOf(root, kNsRel) != "r") {
      plx::Trace("pptx: a background is not written into a slide with unusual prefixes", o.part);
      continue;
    }
    StoreParts(WriteSlideLook(slide, root, o.part, Namer(), RelsOf(o.part)));
  }
}

// The element holding a shape's box: its properties' a:xfrm, or a graphic
// frame's p:xfrm; made in its place when a placeholder's properties lack it.
xml_node BoxElement(xml_node shape) {
  if (Local(shape) == "graphicFrame") return Child(shape, "xfrm");
  // Picks up the properties of a shape or a group; a null shape has no children and ends in a null
  // result, which SyncBoxes reports.
  xml_node props;
  for (auto c : shape.children())
    if (Local(c) == "spPr" || Local(c) == "grpSpPr") props = c;
  if (!props) return {};
  if (auto x = Child(props, "xfrm")) return x;
  const std::string a = PrefixOf(shape.root().first_child(), kNsDml);
  if (a.empty()) return {};
  // The schema wants xfrm first among the properties, hence the prepend. off and ext start without
  // attributes, and SyncBoxes fills them.
  auto x = props.prepend_child((a + ":xfrm").c_str());
  x.append_child((a + ":off").c_str());
  x.append_child((a + ":ext").c_str());
  return x;
}

// Shapes of a page's own tree moved or resized since the load keep their new box.
void Patcher::SyncBoxes() {
  for (auto& o : rec_.owners) {
    if (o.kind != TagOwner::kShape) continue;
    auto s = o.shape.lock();
    // Skips shapes that are gone or deleted, and members of a group.
    if (!s || !s->owner() || s->owner()->group()) continue;
    const TagOwner::Box box{s->left_geom(), s->top_geom(), s->width_geom(), s->height_geom()};
    // The saved box dates from the last Remember, so an unmoved shape does not cause its part to
    // be opened.
    if (box == o.saved_box) continue;
    auto doc = Doc(o.part);
    // The id sits on cNvPr, two levels below the shape: cNvPr, then nvSpPr, then sp. If no element
    // has the id, the null node passes through the calls below and ends at the trace.
    auto cnv = doc->document_element().find_node([&](const xml_node& n) {
      return Local(n) == "cNvPr" && n.attribute("id").as_llong() == o.shape_id;
    });
    auto xfrm = BoxElement(cnv.parent().parent());
    auto off = Child(xfrm, "off"), ext = Child(xfrm, "ext");
    if (!off || !ext) {
      plx::Trace("pptx: the new box of a shape has no place in", o.part);
      continue;
    }
    // Points become whole EMU within the allowed range: a left of 72 points is written as 914400.
    // Widths and heights below zero are written as 0, while offsets may be negative.
    auto set = [](xml_node el, const char* name, double points) {
      const std::string v =
          std::to_string(std::llround(std::clamp(points * kEmuPerPoint, -kMaxEmu, kMaxEmu)));
      if (auto a = el.attribute(name))
        a.set_value(v.c_str());
      else
        el.append_attribute(name) = v.c_str();
    };
    set(off, "x", box.left);
    set(off, "y", box.top);
    set(ext, "cx", std::max(0.0, box.width));
    set(ext, "cy", std::max(0.0, box.height));
  }
}

// Controls whose properties changed get their property part written anew.
void Patcher::SyncControls() {
  for (auto& o : rec_.owners) {
    if (o.kind != TagOwner::kShape || o.control_part.empty()) continue;
    auto s = o.shape.lock();
    if (!s || !s->owner() || s->type_raw() != ppt::msoOLEControlObject) continue;
    auto& shape = const_cast<ppt::Shape&>(*s);
    // Compares with the properties remembered at the last save or load, so untouched controls keep
    // their part as it was.
    if (shape.OLEFormat().Object == o.saved_control) continue;
    parts_[o.control_part] = ControlPartXml(shape);
  }
}

// Shapes added to slides from the file join their shape trees; shapes deleted
// from them leave it.
void Patcher::SyncShapes(const ppt::Presentation& p) {
  const auto live = LiveSlides(p);
  std::map<std::string, std::set<const ppt::Shape*>> known;
  for (auto& o : rec_.owners) {
    if (o.kind != TagOwner::kShape || !live.contains(o.part)) continue;
    auto s = o.shape.lock();
    // A shape that has lost its owner was deleted, even if other code still holds it; its element
    // is then removed below.
    if (s && s->owner()) {
      known[o.part].insert(s.get());
      continue;
    }
    auto doc = Doc(o.part);
    auto cnv = doc->document_element().find_node([&](const xml_node& n) {
      return Local(n) == "cNvPr" && n.attribute("id").as_llong() == o.shape_id;
    });
    // When a group was removed before its members, their ids are no longer found. The null node
    // then runs through these steps and nothing is removed.
    auto el = cnv.parent().parent();
    // A control leaves with its entry in the control list (and the alternate
    // content holding that).
    if (Local(el.parent()) == "control") el = el.parent();
    // A control's picture is wrapped as AlternateContent, Fallback, control, pic. The step above
    // goes from pic to control, and this one goes to AlternateContent, so no empty shell stays
    // behind.
    if (Local(el.parent()) == "Fallback" || Local(el.parent()) == "Choice")
      el = el.parent().parent();
    if (el && el.parent()) el.parent().remove_child(el);
  }
  for (auto& [part, slide] : live) {
    std::vector<ppt::ShapePtr> fresh;
    // Anything on a live slide that the record does not know is new. A slide without recorded
    // shapes gets an empty set here, which makes all its shapes new.
    for (auto& s : slide->Shapes().list())
      if (!known[part].contains(s.get())) fresh.push_back(s);
    if (fresh.empty()) continue;
    auto doc = Doc(part);
    auto root = doc->document_element();
    // Slides that bind the namespaces to other prefixes are left without the new shapes.
    if (PrefixOf(root, kNsPml) != "p" || PrefixOf(root, kNsDml) != "a" || PrefixOf(root, kNsRel) != "r") {
      plx::Trace("pptx: new shapes are not written into a slide with unusual prefixes", part);
      continue;
    }
    auto tree = Path(root, {"cSld", "spTree"});
    if (!tree) {
      plx::Trace("pptx: new shapes could not be added to", part);
      continue;
    }
    auto written = WriteShapes(fresh, tree, part, Namer(), RelsOf(part));
    StoreParts(written.parts);
    // Without these owners the next save would take the same shapes for new ones and write them a
    // second time.
    AddOwners(part, written.tag_parts, written.control_parts, nullptr, fresh);
  }
}

// New slides become parts of their own; the slide list follows the model's
// order, without the slides deleted since the load.
void Patcher::SyncSlides(const ppt::Presentation& p) {
  const std::string& pres_part = rec_.presentation_part;
  // Maps the recorded slides that are still alive to their parts. The first of them with a layout
  // also lends that layout to new slides.
  std::map<const ppt::SlideBase*, std::string> known;
  std::string layout;
  for (auto& o : rec_.owners)
    if (o.kind == TagOwner::kSlide)
      if (auto s = o.slide.lock()) {
        known[s.get()] = o.part;
        if (layout.empty())
          if (auto r = pkg_.RelOfType(o.part, "slideLayout")) layout = r->target;
      }
  std::map<std::string, std::string> rid_of;
  for (auto& r : pkg_.Rels(pres_part))
    if (r.type == "slide") rid_of[r.target] = r.id;

  std::vector<std::pair<std::int32_t, std::string>> wanted;  // slide id, relationship id
  for (auto& slide : p.Slides().list()) {
    // A slide from the file keeps its relationship id, so moving it changes the order of the list
    // and nothing else.
    if (auto it = known.find(slide.get()); it != known.end() && rid_of.contains(it->second)) {
      wanted.emplace_back(slide->SlideID(), rid_of[it->second]);
      continue;
    }
    if (layout.empty()) {
      plx::Trace("pptx: no layout for a new slide in", pkg_.name());
      continue;
    }
    // The slide's name is reserved before its parts are made, and the relationship is added once
    // the part's final name is known.
    auto written = WriteSlideParts(*slide, NewPart("ppt/slides/slide", ".xml"), layout, Namer());
    StoreParts(written.parts);
    wanted.emplace_back(slide->SlideID(), AddRel(pres_part, "slide", written.part));
    AddOwners(written.part, written.tag_parts, written.control_parts, slide,
              slide->Shapes().list());
  }

  // The presentation part is opened here just to compare. If no earlier step had opened it and the
  // list is unchanged, it is dropped again, so that it is not serialized and keeps its bytes. This
  // is why tags must be written before slides.
  const bool touched = docs_.contains(pres_part);
  auto pres = Doc(pres_part)->document_element();
  auto list = Child(pres, "sldIdLst");
  std::vector<std::pair<std::int32_t, std::string>> current;
  for (auto s : list.children()) current.emplace_back(s.attribute("id").as_int(), RelAttr(s, "id").value());
  // Pairs are compared in order, so an added, deleted or moved slide makes the lists differ.
  if (current == wanted) {
    if (!touched) docs_.erase(pres_part);
    return;
  }
  std::string prefix(pres.name());
  // Keeps the colon with the prefix: "p:presentation" gives "p:", and a root without a prefix
  // gives an empty string, so new names can be joined directly.
  prefix = prefix.find(':') == std::string::npos ? "" : prefix.substr(0, prefix.find(':') + 1);
  const std::string rprefix = RelPrefix(pres);
  if (!list) {
    // The schema places the slide list before sldSz.
    auto before = Child(pres, "sldSz");
    list = before ? pres.insert_child_before((prefix + "sldIdLst").c_str(), before) : pres.append_child((prefix + "sldIdLst").c_str());
  }
  while (list.first_child()) list.remove_child(list.first_child());
  for (auto& [id, rid] : wanted) {
    auto el = list.append_child((prefix + "sldId").c_str());
    el.append_attribute("id") = id;
    el.append_attribute((rprefix + ":id").c_str()) = rid.c_str();
  }
  // Slides deleted since the load lose their relationship too.
  std::set<std::string> in_use;
  for (auto& w : wanted) in_use.insert(w.second);
  auto rels = RelsDoc(pres_part)->document_element();
  for (auto r = rels.first_child(); r;) {
    // The next node must be read first, since removing r cuts it off from its siblings. The
    // leading slash in the test keeps slideMaster and slideLayout relationships out of it.
    auto next = r.next_sibling();
    if (std::string_view(r.attribute("Type").as_string()).ends_with("/slide") && !in_use.contains(r.attribute("Id").as_string()))
      rels.remove_child(r);
    r = next;
  }
}

xml_node Patcher::OwnerElement(const TagOwner& owner, const DocPtr& doc) {
  auto root = doc->document_element();
  if (owner.kind == TagOwner::kPresentation) return root;
  if (owner.kind == TagOwner::kSlide) return Child(root, "cSld");
  // Tags of a shape belong in nvPr, the sibling of the cNvPr with its id. An unknown id gives a
  // null node, which WriteTags reports.
  auto cnv = root.find_node([&](const xml_node& n) {
    return Local(n) == "cNvPr" && n.attribute("id").as_llong() == owner.shape_id;
  });
  return Child(cnv.parent(), "nvPr");
}

void Patcher::WriteTags(TagOwner& owner, const std::vector<std::pair<std::string, std::string>>& items) {
  // An owner with a part of its own needs just new contents; the relationship and the reference to
  // it are already there.
  if (!owner.tags_part.empty()) {
    parts_[owner.tags_part] = TagListXml(items);
    return;
  }
  auto doc = Doc(owner.part);
  auto el = OwnerElement(owner, doc);
  // The place is checked before anything is created, so a failure leaves no tag part, override or
  // relationship that nothing refers to.
  if (!el) {
    plx::Trace("pptx: no place for the tags of a shape in", owner.part);
    return;
  }
  const std::string part = NewPart("ppt/tags/tag", ".xml");
  parts_[part] = TagListXml(items);
  AddOverride(part, kCtTags);
  const std::string rid = AddRel(owner.part, "tags", part);
  const std::string prefix = [&] {
    std::string_view name = doc->document_element().name();
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
  }();
  const std::string rprefix = RelPrefix(doc->document_element());
  // Remembering the part lets the next save take the short way above.
  owner.tags_part = part;
  owner.own_tags_part = false;
  // An element naming a part the owner may not write now names the new one.
  for (auto list : el.children()) {
    // An existing list is reused: its first tags element is pointed at the new part, or one is
    // appended if the list has none.
    if (Local(list) != "custDataLst") continue;
    for (auto t : list.children())
      if (Local(t) == "tags") {
        if (auto id = RelAttr(t, "id"))
          id.set_value(rid.c_str());
        else
          t.append_attribute((rprefix + ":id").c_str()) = rid.c_str();
        return;
      }
    list.append_child((prefix + "tags").c_str()).append_attribute((rprefix + ":id").c_str()) =
        rid.c_str();
    return;
  }
  // Where the list goes among its siblings, as the schema orders them.
  xml_node before;
  if (owner.kind == TagOwner::kPresentation) {
    for (auto c : el.children())
      if (Local(c) == "kinsoku" || Local(c) == "defaultTextStyle" || Local(c) == "modifyVerifier" || Local(c) == "extLst") {
        before = c;
        break;
      }
  } else if (owner.kind == TagOwner::kSlide) {
    // The list follows the shape tree directly, ahead of controls and extensions. If the tree is
    // the last child, its next sibling is null.
    if (auto tree = Child(el, "spTree")) before = tree.next_sibling();
  } else {
    before = Child(el, "extLst");
  }
  auto list = before ? el.insert_child_before((prefix + "custDataLst").c_str(), before)
                     : el.append_child((prefix + "custDataLst").c_str());
  list.append_child((prefix + "tags").c_str()).append_attribute((rprefix + ":id").c_str()) =
      rid.c_str();
}

// Returns the new contents of each part to be written, by name. It is meant for one call per
// patcher, since docs_, parts_ and added_ keep what they gathered. Recorded owners come first with
// their tags, then boxes, controls and looks, then added or deleted shapes, and the slide list
// last.
std::map<std::string, std::string> Patcher::Run(const ppt::Presentation& p) {
  auto& pres = const_cast<ppt::Presentation&>(p);
  for (auto& owner : rec_.owners) {
    const ppt::Tags* tags = nullptr;
    if (owner.kind == TagOwner::kPresentation) tags = &pres.Tags();
    else if (owner.kind == TagOwner::kSlide) {
      if (auto s = owner.slide.lock()) tags = &const_cast<ppt::SlideBase&>(*s).Tags();
    } else if (auto s = owner.shape.lock(); s && s->owner()) {
      tags = &const_cast<ppt::Shape&>(*s).Tags();
    }
    // Equal tags are skipped unless own_tags_part asks for a write; WriteTags clears that flag
    // when it makes a new part. Deleted slides that are still held are processed as well, but
    // deleted shapes are not.
    if (!tags || (tags->items() == owner.saved && !owner.own_tags_part)) continue;
    WriteTags(owner, tags->items());
  }
  SyncBoxes();
  SyncControls();
  SyncLooks(p);
  SyncShapes(p);
  SyncSlides(p);

  auto& custom = pres.CustomDocumentProperties().items();
  if (!SameProperties(custom, rec_.saved_custom)) {
    auto rel = pkg_.RelOfType("", "custom-properties");
    std::string part = rel && !rel->external ? rel->target : "docProps/custom.xml";
    if (!rel) {
      // A part with the usual name may exist without a relationship to it. It is left alone, and
      // the properties go to a new name such as docProps/custom1.xml.
      if (pkg_.Has(part)) part = NewPart("docProps/custom", ".xml");
      AddRel("", "custom-properties", part);
      AddOverride(part, kCtCustom);
    }
    parts_[part] = CustomPropertiesXml(custom);
  }
  // Comes last because the steps above keep editing these trees, content types and relationships
  // included.
  for (auto& [part, doc] : docs_) parts_[part] = Serialize(*doc);
  return parts_;
}

void Refresh(LoadRecord& rec, const ppt::Presentation& p, std::string bytes, const std::string& name) {
  // The next save patches the bytes just written, so the record must hold that package and not the
  // one first loaded. The limits are read from the old package before the assignment replaces it.
  rec.package = Package::FromBytes(std::move(bytes), name, rec.package.limits());
  auto& pres = const_cast<ppt::Presentation&>(p);
  for (auto& owner : rec.owners) {
    if (owner.kind == TagOwner::kPresentation) owner.saved = pres.Tags().items();
    else if (owner.kind == TagOwner::kSlide) {
      if (auto s = owner.slide.lock()) owner.saved = const_cast<ppt::SlideBase&>(*s).Tags().items();
    } else if (auto s = owner.shape.lock()) {
      owner.saved = const_cast<ppt::Shape&>(*s).Tags().items();
    }
    // Covers what the tags do not: backgrounds, boxes and controls. Without it the next save would
    // see the same changes again.
    Remember(owner);
  }
  rec.saved_custom = pres.CustomDocumentProperties().items();
}

// The file a save replaces: the target of a deck that is a symbolic link (the
// link stays a link), else the file itself.
std::filesystem::path SaveTarget(const std::filesystem::path& file) {
  std::error_code ec;
  // A missing file or a failed check counts as no link, and the path is used as given.
  if (!std::filesystem::is_symlink(file, ec)) return file;
  const std::filesystem::path target = std::filesystem::weakly_canonical(file, ec);
  return ec ? file : target;
}

}  // namespace

void Remember(TagOwner& owner) {
  if (owner.kind == TagOwner::kSlide) {
    auto s = owner.slide.lock();
    // The recorded owner may be another kind of SlideBase, which has none of this state to
    // remember.
    auto* slide = s ? dynamic_cast<const ppt::Slide*>(s.get()) : nullptr;
    if (!slide) return;
    auto& live = const_cast<ppt::Slide&>(*slide);
    owner.saved_follow_master_background = live.FollowMasterBackground;
    owner.saved_display_master_shapes = live.DisplayMasterShapes;
    owner.saved_background = live.Background();
    // The identity must be taken before the picture is cleared on the next line; SameBackground
    // compares fill and picture separately.
    owner.saved_background_picture = owner.saved_background.picture.Identity();
    owner.saved_background.picture = {};
  } else if (owner.kind == TagOwner::kShape) {
    auto s = owner.shape.lock();
    if (!s) return;
    owner.saved_box = {s->left_geom(), s->top_geom(), s->width_geom(), s->height_geom()};
    if (!owner.control_part.empty() && s->type_raw() == ppt::msoOLEControlObject)
      owner.saved_control = const_cast<ppt::Shape&>(*s).OLEFormat().Object;
  }
}

bool IsReadOnlyFile(const std::filesystem::path& file) {
  struct stat st {};
  // A file that cannot be examined, such as one that does not exist yet, is not read-only, so
  // saving to a new path goes on.
  if (::stat(file.c_str(), &st) != 0) return false;
  // The permission bit is tested besides access because a privileged user passes access even on a
  // file with mode 0444.
  return (st.st_mode & S_IWUSR) == 0 || ::access(file.c_str(), W_OK) != 0;
}

void SavePresentation(const ppt::Presentation& p, const std::filesystem::path& file, LoadRecord* record) {
  std::string bytes;
  std::vector<TagOwner> added;
  if (record) {
    Patcher patcher(*record);
    bytes = record->package.Rewrite(patcher.Run(p));
    // Taken out before the patcher goes out of scope at the end of this block.
    added = std::move(patcher.added());
  } else {
    bytes = WriteNewPackage(p);
  }
  const std::filesystem::path target = SaveTarget(file);
  // The check is made on the link's target, while the messages name the path the caller gave.
  if (IsReadOnlyFile(target)) throw PackageError(file.string() + ": the file is read-only");
  // A save that would write what the file holds already leaves it as it is:
  // nothing is rewritten or waited for.
  if (plx::ReadFileBytes(target) != bytes) {
    if (const plx::Status written = plx::WriteFileAtomic(target, bytes); !written)
      throw PackageError(file.string() + ": the file cannot be written (" + written.Reason() + ")");
  }
  if (record) {
    // The new owners must join before Refresh, which fills in their saved tags, boxes and
    // backgrounds. Both happen after the write, so an exception above skips them.
    for (auto& o : added) record->owners.push_back(std::move(o));
    Refresh(*record, p, std::move(bytes), file.string());
  }
}

// ---- The model's file handler -----------------------------------------------------------

LoadRecord* PptxFileHandler::RecordOf(const ppt::Presentation& p) {
  // Entries of closed presentations are dropped here, which frees their packages too. A
  // presentation without an entry gives null, and SavePresentation then writes a whole new
  // package.
  std::erase_if(records_, [](const Entry& e) { return e.presentation.expired(); });
  for (auto& e : records_)
    if (e.presentation.lock().get() == &p) return e.record.get();
  return nullptr;
}

void PptxFileHandler::Load(ppt::Presentation& into, const std::filesystem::path& path) {
  try {
    auto record = LoadPresentation(into, path);
    // A deck its owner made read-only opens read-only: a save leaves it as it is.
    into.ReadOnly = IsReadOnlyFile(path);
    // The entry holds the presentation weakly and does not keep it open. This needs a presentation
    // owned by a shared_ptr; otherwise the entry counts as expired and the next RecordOf removes
    // it.
    records_.push_back({into.weak_from_this(), std::move(record)});
  } catch (const std::exception& e) {
    plx::Trace("pptx: load failed", e.what());
    ppt::Raise(ppt::kErrFail, std::string("PowerPoint could not open the file. ") + e.what());
  }
}

void PptxFileHandler::Save(const ppt::Presentation& p, const std::filesystem::path& path) {
  try {
    SavePresentation(p, path, RecordOf(p));
  } catch (const std::exception& e) {
    // Failures of any standard exception type reach the caller as the model's own error, with the
    // cause appended.
    plx::Trace("pptx: save failed", e.what());
    ppt::Raise(ppt::kErrFail, std::string("PowerPoint could not save the file. ") + e.what());
  }
}

void InstallFileHandler(ppt::Application& app) { app.SetFileHandler(std::make_shared<PptxFileHandler>()); }

}  // namespace pptx
