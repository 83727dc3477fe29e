// The logos and presenters pages over fixture folders, the card form, and
// how the dialog ends.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>

#include "authoring/core/presenter_cards.h"
#include "authoring/library/library_options_model.h"
#include "authoring/library/presenter_card_model.h"
#include "authoring/library/tests/fixtures.h"
#include "engine/support/tests/movie_bytes.h"
#include "platform/base/textfile.h"

namespace authoring::library::testing {
namespace {

using plx::MessageResult;
using plx::PromptAnswer;

// Writes straight to disk and not through the world's file layer, so the failures a test arranges
// there do not touch it. The ASSERT leaves only this helper: the calling test goes on, though it
// is marked as failed.
void AddCard(const fs::path& library, const std::string& folder, const ppt::PresenterInfo& card,
             const std::string& photoBytes = "") {
  fs::create_directories(library / folder);
  ASSERT_TRUE(ppt::WritePresenterCard(library / folder / "PresenterInfo.xml", card));
  if (!photoBytes.empty()) WriteFile(library / folder / card.Filename, photoBytes);
}

std::vector<std::string> Names(const PresenterLibraryModel& m) {
  std::vector<std::string> out;
  for (const PresenterRow& r : m.Rows()) out.push_back(r.name);
  return out;
}

// Marks a bold row, the default logo, with a star, so one comparison checks both the order and the
// default.
std::vector<std::string> Names(const LogoLibraryModel& m) {
  std::vector<std::string> out;
  for (const LogoRow& r : m.Rows()) out.push_back(r.name + (r.bold ? "*" : ""));
  return out;
}

// A card form that answers what the test says and records what it was given.
struct ScriptedForm {
  // Left empty, it stands for a form that was cancelled.
  std::optional<CardFields> answer;
  std::vector<CardFields> given;
  PresenterLibraryModel::CardForm Fn() {
    // The returned function keeps a pointer to this object, so the form must outlive its use. The
    // answer is read when the form is called, which lets a test change it between two calls.
    return [this](const CardFields& f) {
      given.push_back(f);
      return answer;
    };
  }
};

// The biography has CR LF line ends, as the card file stores them. A false keep flag is what
// becomes AspectRatio "2" in the card.
CardFields Fields(std::string name, std::string photo = "", bool keep = true) {
  CardFields f;
  f.name = std::move(name);
  f.title = "Chief";
  f.email = "x@y.z";
  f.bio = "line 1\r\nline 2\r\nline 3";
  f.photo = std::move(photo);
  f.keepAspect = keep;
  return f;
}

// ---- Presenters ---------------------------------------------------------------

class PresentersPage : public ::testing::Test {
 protected:
  // Two entries are there to be passed over: a folder without a card and a loose file. Only Mary
  // Ann Smith has a photo, and Ann Lee's card is the one with AspectRatio "2".
  void SetUp() override {
    AddCard(w.presenters, "Mary Ann Smith", {"Mary Ann Smith", "", "", "", "1", "m.png", "AAA"},
            FourColourPng(8, 8));
    AddCard(w.presenters, "Ann Lee", {"Ann Lee", "", "", "", "2", "", "BBB"});
    AddCard(w.presenters, "Plato", {"Plato", "", "", "", "1", "", "CCC"});
    fs::create_directories(w.presenters / "no card");
    WriteFile(w.presenters / "loose.txt", "x");
  }
  // Must stay declared above the model, which takes its services and folder. The model is built
  // before SetUp writes the cards, so the tests call Load themselves.
  World w;
  PresenterLibraryModel m{w.services, w.presenters};
};

TEST_F(PresentersPage, RowsInLastNameOrderWithTheDefaultBold) {
  w.SetOpt("DefaultPresenterGUID", "BBB");
  m.Load();
  // The last word of the name decides: Lee comes before Smith. A name of one word has no last name
  // and goes to the front, so Plato precedes Lee.
  EXPECT_EQ(Names(m), (std::vector<std::string>{"Plato", "Ann Lee", "Mary Ann Smith"}));
  EXPECT_TRUE(m.Rows()[1].bold);
  EXPECT_FALSE(m.Rows()[0].bold);
  EXPECT_EQ(m.Rows()[2].photo, "Mary Ann Smith/m.png");
  // The photo is the folder, a slash and the card's file name. Without a file name only the folder
  // part is left.
  EXPECT_EQ(m.Rows()[1].photo, "Ann Lee/");
  EXPECT_EQ(m.Rows()[1].folder, "Ann Lee/");
  w.SetOpt("DefaultPresenterGUID", "bbb");  // case counts
  m.Load();
  EXPECT_FALSE(m.Rows()[1].bold);
}

TEST_F(PresentersPage, TwinAndOddGuidsAreListedAsTheEngineReadsThem) {
  // Shares its GUID with Mary Ann Smith; nothing in the library keeps GUIDs unique.
  AddCard(w.presenters, "Twin", {"Tia Twin", "", "", "", "1", "", "AAA"});
  AddCard(w.presenters, "Odd", {"Oz Odd", "", "", "", "1", "", "../x"});
  w.SetOpt("DefaultPresenterGUID", "AAA");
  m.Load();
  ASSERT_EQ(Names(m),
            (std::vector<std::string>{"Plato", "Ann Lee", "Oz Odd", "Mary Ann Smith", "Tia Twin"}));
  EXPECT_TRUE(m.Rows()[3].bold);
  EXPECT_TRUE(m.Rows()[4].bold);  // every twin is marked
  // Selecting ignores case, unlike the bold mark, which needs the exact GUID.
  EXPECT_TRUE(m.SelectGuid("aaa"));
  EXPECT_EQ(m.Row(), 3);  // the first one is picked
  // The odd GUID is only a value: Delete goes by the card folder.
  m.Select(2);
  w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  m.Delete();
  EXPECT_FALSE(fs::exists(w.presenters / "Odd"));
  EXPECT_TRUE(fs::is_directory(w.dir.path() / "Presenters"));
  EXPECT_EQ(m.Rows().size(), 4u);
}

// A card folder whose card cannot be read is left out with a note saying
// why; before, a link to /proc/self/pagemap (read as empty) showed as a
// presenter without a name.
TEST_F(PresentersPage, CardsThatCannotBeReadAreLeftOutWithANote) {
  // Each case makes something unreadable in the place of PresenterInfo.xml and names the reason
  // the note must give.
  const struct {
    const char* folder;
    std::function<void(const fs::path& card)> make;
    const char* why;
  } cases[] = {
      {"Proc", [](const fs::path& c) { fs::create_symlink("/proc/self/pagemap", c); },
       "its card is a link"},
      {"Linked",
       [&](const fs::path& c) {
         // The target is a good card of this same library, so the refusal is due to the link and
         // not to what it leads to.
         fs::create_symlink(w.presenters / "Plato" / "PresenterInfo.xml", c);
       },
       "its card is a link"},
      {"Folder", [](const fs::path& c) { fs::create_directory(c); }, "its card cannot be read"},
      {"Empty", [](const fs::path& c) { WriteFile(c, ""); }, "its card holds no presenter"},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    fs::create_directories(w.presenters / c.folder);
    c.make(w.presenters / c.folder / "PresenterInfo.xml");
    expected.push_back(std::string(c.folder) + ": " + c.why);
  }
  // Both lists are sorted before they are compared, so the test does not depend on the order in
  // which the folders are visited.
  std::sort(expected.begin(), expected.end());
  m.Load();
  EXPECT_EQ(Names(m), (std::vector<std::string>{"Plato", "Ann Lee", "Mary Ann Smith"}));
  std::vector<std::string> leftOut = m.LeftOut();
  std::sort(leftOut.begin(), leftOut.end());
  EXPECT_EQ(leftOut, expected) << "the folder without a card is passed over without a note";
  // The cards the other dialogs offer leave them out too.
  std::vector<std::string> offered;
  for (const PresenterCard& card : ReadPresenterCards(w.presenters)) offered.push_back(card.Name);
  // Here the order is by the whole name, so Ann Lee comes first, while the page puts Plato in
  // front of her.
  EXPECT_EQ(offered, (std::vector<std::string>{"Ann Lee", "Mary Ann Smith", "Plato"}));
}

TEST_F(PresentersPage, ClickPreviewsAndPicks) {
  m.Load();
  // Select only moves the row; it is Click that fills the preview and stores the GUID.
  m.Select(2);
  m.Click();
  EXPECT_EQ(w.Opt("SelectedPresenterGUID"), "AAA");
  EXPECT_EQ(m.PreviewState().kind, Preview::Kind::kPicture);
  EXPECT_EQ(m.PreviewState().file, w.presenters / "Mary Ann Smith" / "m.png");
  // The labels take the photo's place only when there is no photo to show, as for Ann Lee below.
  EXPECT_FALSE(m.LabelsAtPhoto());
  m.Select(1);
  m.Click();
  EXPECT_EQ(m.PreviewState().kind, Preview::Kind::kNone);
  EXPECT_TRUE(m.LabelsAtPhoto());
  EXPECT_TRUE(m.SelectGuid("aaa"));
  EXPECT_EQ(m.Row(), 2);
}

TEST_F(PresentersPage, PhotoOutsideItsCardFolderIsNotPreviewed) {
  // A real picture lies just outside the card's folder, so the empty preview comes from the path
  // being refused and not from a missing or broken file.
  WriteFile(w.presenters / "secret.png", FourColourPng(4, 4));
  AddCard(w.presenters, "Zed", {"Zed Zulu", "", "", "", "1", "../secret.png", "ZZZ"});
  m.Load();
  ASSERT_TRUE(m.SelectGuid("ZZZ"));
  m.Click();
  EXPECT_TRUE(m.PreviewState().file.empty());
}

TEST_F(PresentersPage, AddWritesCardCopiesPhotoAndSelects) {
  m.Load();
  const fs::path photo = w.dir.path() / "in" / "face.png";
  WriteFile(photo, FourColourPng(10, 20));
  ScriptedForm form;
  // The photo is given as a full path, which marks it as a new one to be copied in. The false flag
  // must come out as AspectRatio "2" and as a stretched preview.
  form.answer = Fields("R&D <Chief>", photo.string(), false);
  m.Add(form.Fn());
  ASSERT_EQ(form.given.size(), 1u);
  EXPECT_EQ(form.given[0].caption, "New Presenter");
  // The folder takes the presenter's name as typed, since none of its characters needs replacing.
  const fs::path folder = w.presenters / "R&D <Chief>";
  const auto card = ppt::ReadPresenterCard(folder / "PresenterInfo.xml");
  ASSERT_TRUE(card);
  EXPECT_EQ(card->Name, "R&D <Chief>");
  EXPECT_EQ(card->Bio, "line 1\r\nline 2\r\nline 3");
  EXPECT_EQ(card->AspectRatio, "2");
  EXPECT_EQ(card->Filename, "face.png");
  EXPECT_EQ(card->GUID.size(), 12u);
  EXPECT_TRUE(fs::is_regular_file(folder / "face.png"));
  // The new row is put at the end and becomes the current one: three cards were loaded, so it has
  // index 3.
  EXPECT_EQ(m.Rows().back().name, "R&D <Chief>");
  EXPECT_EQ(m.Row(), 3);
  EXPECT_EQ(w.Opt("SelectedPresenterGUID"), card->GUID);
  EXPECT_TRUE(m.PreviewState().stretch);
}

TEST_F(PresentersPage, FolderNamesStayInsideTheLibrary) {
  // The cases share one library, so their order counts. ".." takes "Presenter", which leaves
  // "Presenter(1)" for the blank name. "ann lee" gets "(2)" because names are compared without
  // case and both "Ann Lee" and "Ann Lee(1)" are taken by then.
  struct Case {
    std::string name, folder;
  } cases[] = {
      {"..", "Presenter"},
      {"/etc", "_etc"},
      {"a/b", "a_b"},
      {"  ", "Presenter(1)"},
      {"Ann Lee", "Ann Lee(1)"},
      {"ann lee", "ann lee(2)"},
      {std::string(300, 'x'), std::string(100, 'x')},
      {"😀", "😀"},
  };
  m.Load();
  for (const Case& c : cases) {
    ScriptedForm form;
    form.answer = Fields(c.name);
    m.Add(form.Fn());
    EXPECT_TRUE(fs::is_regular_file(w.presenters / c.folder / "PresenterInfo.xml")) << c.name;
    // Only the folder name is adapted; the card keeps the name exactly as it was typed, even
    // "/etc" or two spaces.
    EXPECT_EQ(ppt::ReadPresenterCard(w.presenters / c.folder / "PresenterInfo.xml")->Name, c.name);
  }
  EXPECT_TRUE(fs::is_directory("/etc"));
}

TEST_F(PresentersPage, EveryFolderSuffixTakenWritesNothing) {
  // With "Plato" itself taken too, Add finds no free name up to "(1000)" and must give up. The
  // loop has to match the model's limit: if that is raised, Add would succeed here.
  for (int n = 1; n <= 1000; ++n)
    fs::create_directories(w.presenters / ("Plato(" + std::to_string(n) + ")"));
  m.Load();
  const auto rows = m.Rows().size();
  ScriptedForm form;
  form.answer = Fields("Plato");
  m.Add(form.Fn());
  EXPECT_EQ(m.Rows().size(), rows);
  // The GUID shows that the card already in "Plato" was not overwritten.
  EXPECT_EQ(ppt::ReadPresenterCard(w.presenters / "Plato" / "PresenterInfo.xml")->GUID, "CCC");
  ASSERT_EQ(w.Messages().size(), 1u);
  EXPECT_NE(w.Messages()[0].find("Plato"), std::string::npos);
}

TEST_F(PresentersPage, FailuresAddNoRowAndLeaveRowsAlone) {
  m.Load();
  const fs::path photo = w.dir.path() / "face.png";
  WriteFile(photo, FourColourPng(4, 4));
  // The folder cannot be made; the photo cannot be copied; the card cannot be written.
  w.files.failMake.insert(w.presenters / "Ada");
  // Each presenter fails one step later than the one before. Bea's folder exists by the time the
  // copy fails, and Cy has both folder and photo when the card cannot be written.
  w.files.failCopyTo.insert(w.presenters / "Bea" / "face.png");
  w.files.failWrite.insert(w.presenters / "Cy" / "PresenterInfo.xml");
  for (const char* name : {"Ada", "Bea", "Cy"}) {
    ScriptedForm form;
    form.answer = Fields(name, photo.string());
    m.Add(form.Fn());
    // For Bea and Cy this shows that Add takes away what it had already made, and no half-finished
    // folder stays in the library.
    EXPECT_FALSE(fs::exists(w.presenters / name)) << name;
  }
  EXPECT_EQ(m.Rows().size(), 3u);
  EXPECT_EQ(w.Messages().size(), 3u);
  // Edit: the card cannot be written: the row keeps its values.
  ASSERT_TRUE(m.SelectGuid("CCC"));
  w.files.failWrite.insert(w.presenters / "Plato" / "PresenterInfo.xml");
  ScriptedForm edit;
  edit.answer = Fields("Socrates");
  m.Edit(edit.Fn());
  // The row changes only after the card is on disk, so the list never shows a name the file does
  // not hold.
  EXPECT_EQ(m.Rows()[static_cast<std::size_t>(m.Row())].name, "Plato");
  EXPECT_EQ(w.Messages().size(), 4u);
}

TEST_F(PresentersPage, EditKeepsFolderAndGuidAndCopiesOnlyANewPhoto) {
  m.Load();
  ASSERT_TRUE(m.SelectGuid("AAA"));
  ScriptedForm form;
  // A bare name equal to the stored file means that the photo is unchanged, so there is nothing to
  // copy.
  form.answer = Fields("Mary Jones", "m.png");
  m.Edit(form.Fn());
  ASSERT_EQ(form.given.size(), 1u);
  EXPECT_EQ(form.given[0].photo, "m.png");
  // The form gets the photo twice: the bare name to show in its text field and the full path of
  // the stored file for its preview.
  EXPECT_EQ(form.given[0].cache, w.presenters / "Mary Ann Smith" / "m.png");
  auto card = ppt::ReadPresenterCard(w.presenters / "Mary Ann Smith" / "PresenterInfo.xml");
  EXPECT_EQ(card->Name, "Mary Jones");
  // The folder and the GUID stay although the name has changed, so a default stored by GUID still
  // finds this presenter.
  EXPECT_EQ(card->GUID, "AAA");
  EXPECT_EQ(card->Filename, "m.png");
  // A new photo from elsewhere is copied in.
  const fs::path other = w.dir.path() / "new.png";
  WriteFile(other, FourColourPng(6, 6));
  // A full path to a file outside the card's folder marks a new photo. The same form object serves
  // again, since it reads its answer at each call.
  form.answer = Fields("Mary Jones", other.string(), false);
  m.Edit(form.Fn());
  EXPECT_TRUE(fs::is_regular_file(w.presenters / "Mary Ann Smith" / "new.png"));
  card = ppt::ReadPresenterCard(w.presenters / "Mary Ann Smith" / "PresenterInfo.xml");
  EXPECT_EQ(card->Filename, "new.png");
  EXPECT_EQ(card->AspectRatio, "2");
  EXPECT_EQ(m.PreviewState().file, w.presenters / "Mary Ann Smith" / "new.png");
}

TEST_F(PresentersPage, DeleteRowsTwoToFourOfFive) {
  AddCard(w.presenters, "D", {"D Dd", "", "", "", "1", "", "DDD"});
  AddCard(w.presenters, "E", {"E Ee", "", "", "", "1", "", "EEE"});
  m.Load();
  ASSERT_EQ(m.Rows().size(), 5u);  // Plato, D Dd, E Ee, Ann Lee, Mary Ann Smith
  w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  // The two numbers are the ends of the range, both included: rows 1, 2 and 3 go and rows 0 and 4
  // stay.
  m.Select(1, 3);
  m.Delete();
  EXPECT_EQ(Names(m), (std::vector<std::string>{"Plato", "Mary Ann Smith"}));
  for (const char* gone : {"D", "E", "Ann Lee"}) EXPECT_FALSE(fs::exists(w.presenters / gone));
  EXPECT_TRUE(fs::exists(w.presenters / "Plato"));
  // After the deletion Plato, now row 0, is current and its GUID is stored, so the setting does
  // not go on naming a deleted card.
  EXPECT_EQ(w.Opt("SelectedPresenterGUID"), "CCC");
  // No keeps everything.
  w.prompter.Queue(PromptAnswer::Button(MessageResult::No));
  m.Delete();
  EXPECT_EQ(m.Rows().size(), 2u);
}

TEST_F(PresentersPage, DeleteThroughALinkRemovesTheLinkOnly) {
  const fs::path outside = w.dir.path() / "outside";
  WriteFile(outside / "keep.txt", "keep");
  fs::create_directories(w.presenters / "Link");
  // A link cannot be made under a name that is in use, so the empty folder goes first.
  fs::remove(w.presenters / "Link");
  fs::create_directory_symlink(outside, w.presenters / "Link");
  // Written into the outside folder and reached through the link. A linked folder is therefore
  // listed, whereas a card file that is itself a link is left out.
  WriteFile(outside / "PresenterInfo.xml",
            ppt::PresenterCardText({"L Link", "", "", "", "1", "", "LLL"}));
  m.Load();
  ASSERT_TRUE(m.SelectGuid("LLL"));
  w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  m.Delete();
  // symlink_status looks at the link itself. A plain exists would follow a link that was still
  // there, and the point is that the link is gone while its target stays.
  EXPECT_FALSE(fs::exists(fs::symlink_status(w.presenters / "Link")));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST_F(PresentersPage, AFolderThatCannotBeDeletedKeepsItsRow) {
  m.Load();
  w.files.failRemove.insert(w.presenters / "Ann Lee");
  // Takes in Plato and Ann Lee. Plato's folder can be removed and his row goes, so one failure
  // does not stop the rest of the deletion.
  m.Select(0, 1);
  w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  m.Delete();
  EXPECT_EQ(Names(m), (std::vector<std::string>{"Ann Lee", "Mary Ann Smith"}));
  // Messages lists whatever the prompter was asked to show, so the confirmation counts as the
  // first and the failure as the second.
  ASSERT_EQ(w.Messages().size(), 2u);
  EXPECT_NE(w.Messages()[1].find("Ann Lee"), std::string::npos);
}

TEST_F(PresentersPage, EmptyLibraryAndMakeDefault) {
  World e;
  PresenterLibraryModel empty{e.services, e.presenters};
  empty.Load();
  // An empty library still shows one row, a placeholder. The calls below run on that row and must
  // treat it as no presenter.
  EXPECT_EQ(empty.Rows().size(), 1u);
  EXPECT_FALSE(empty.EditEnabled());
  empty.Click();
  EXPECT_EQ(e.Opt("SelectedPresenterGUID"), "");
  empty.MakeDefault();
  EXPECT_EQ(e.Opt("DefaultPresenterGUID"), "");
  ScriptedForm form;
  empty.Edit(form.Fn());
  // Edit on the placeholder row returns without opening the form.
  EXPECT_TRUE(form.given.empty());
  m.Load();
  m.Select(2);
  m.MakeDefault();
  EXPECT_EQ(w.Opt("DefaultPresenterGUID"), "AAA");
  // The default is stored twice, by GUID and by card folder with its slash.
  EXPECT_EQ(w.Opt("DefaultPresenter"), "Mary Ann Smith/");
  // The bold mark follows at once, without another Load.
  EXPECT_TRUE(m.Rows()[2].bold);
}

// ---- Card form ------------------------------------------------------------------

TEST(PresenterCardForm, PhotoTextAndOptionGiveThePreview) {
  World w;
  const fs::path stored = w.dir.path() / "card" / "me.png";
  const fs::path other = w.dir.path() / "pics" / "other.png";
  const fs::path movie = w.dir.path() / "pics" / "clip.SWF";
  WriteFile(stored, FourColourPng(4, 4));
  WriteFile(other, FourColourPng(4, 4));
  WriteFile(movie, tsy::testing::FwsBytes());
  using K = Preview::Kind;
  // The stored photo is matched by its file name in any case. Another bare name or a relative path
  // shows nothing, a full path shows its own file, and a full path to a missing file falls back to
  // the stored photo.
  struct Case {
    std::string photo;
    bool keep;
    K kind;
    fs::path file;
  } cases[] = {
      {"", true, K::kNone, {}},
      {"me.png", true, K::kPicture, stored},
      {"ME.PNG", false, K::kPicture, stored},
      {"elsewhere.png", true, K::kNone, {}},
      {other.string(), false, K::kPicture, other},
      {movie.string(), true, K::kMovie, movie},
      {"pics/other.png", true, K::kNone, {}},
      {(w.dir.path() / "gone.png").string(), true, K::kPicture,
       stored},  // falls back to the stored one
  };
  for (const Case& c : cases) {
    CardFields f;
    f.cache = stored;
    f.keepAspect = c.keep;
    PresenterCardModel m(w.services, f);
    m.SetPhoto(c.photo);
    EXPECT_EQ(m.PreviewState().kind, c.kind) << c.photo;
    EXPECT_EQ(m.PreviewState().file, c.file) << c.photo;
    // Stretching has a meaning only for pictures, where it is the opposite of keeping the aspect
    // ratio.
    if (c.kind == K::kPicture) {
      EXPECT_EQ(m.PreviewState().stretch, !c.keep);
    }
    EXPECT_EQ(m.PreviewState().noImageCaption, c.kind == K::kNone) << c.photo;
  }
}

TEST(PresenterCardForm, OkChecks) {
  World w;
  const fs::path fifo = w.dir.path() / "pipe.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(w.dir.path() / "text.png", "not a picture");
  WriteFile(w.dir.path() / "fake.swf", "GIF89a");
  WriteFile(w.dir.path() / "ok.png", FourColourPng(2, 2));
  using F = PresenterCardModel::Field;
  // A name of blanks counts as empty. "bare.png" passes although no such file exists, while a name
  // with a folder in it is looked for on disk. The pipe must be refused without being opened for
  // reading, or the test would hang.
  struct Case {
    std::string name, bio, photo;
    F fails;
    std::string message;  // the start of the message
  } cases[] = {
      {"", "", "", F::kName, "Please specify the name of the Presenter."},
      {"   ", "", "", F::kName, "Please specify the name of the Presenter."},
      {" Ann ", "", "", F::kNone, ""},
      {"Ann", "x </Bio> y", "", F::kBio,
       "The presenter's biography may not contain the text \"</Bio>\"."},
      {"Ann", "", (w.dir.path() / "none.png").string(), F::kPhoto,
       "Could not locate the presenter image: "},
      {"Ann", "", "folder/x.png", F::kPhoto, "Could not locate the presenter image: folder/x.png."},
      {"Ann", "", "bare.png", F::kNone, ""},
      {"Ann", "", w.dir.path().string() + "/", F::kPhoto, "The presenter image cannot be used"},
      {"Ann", "", fifo.string(), F::kPhoto, "The presenter image cannot be used"},
      {"Ann", "", (w.dir.path() / "text.png").string(), F::kPhoto,
       "The presenter image cannot be used"},
      {"Ann", "", (w.dir.path() / "fake.swf").string(), F::kPhoto,
       "The presenter image cannot be used"},
      {"Ann", "", (w.dir.path() / "ok.png").string(), F::kNone, ""},
  };
  for (const Case& c : cases) {
    // A prompter of its own for each case lets the count below cover that case alone. The services
    // are copied first, so the world's own stay as they were.
    plx::ScriptedPrompter prompter;
    LibraryOptionsServices s = w.services;
    s.prompter = &prompter;
    CardFields f;
    f.name = c.name;
    f.bio = c.bio;
    PresenterCardModel m(s, f);
    m.SetPhoto(c.photo);
    // Ok returns the field that stopped it, or kNone when the form may close.
    EXPECT_EQ(m.Ok(), c.fails) << c.name << "|" << c.photo;
    if (c.message.empty()) {
      EXPECT_TRUE(prompter.Questions().empty());
    } else {
      ASSERT_EQ(prompter.Questions().size(), 1u) << c.photo;
      // rfind with position 0 can match only at the very start, so this tests that the text begins
      // with the message.
      EXPECT_EQ(prompter.Questions()[0].text.rfind(c.message, 0), 0u)
          << prompter.Questions()[0].text;
    }
  }
}

TEST(PresenterCardForm, CancelledBrowseKeepsThePhoto) {
  World w;
  CardFields f;
  f.photo = "kept.png";
  PresenterCardModel m(w.services, f);
  // Cancelling must leave the field as it was, not empty it.
  w.prompter.Queue(PromptAnswer::Cancel());
  m.Browse();
  EXPECT_EQ(m.Fields().photo, "kept.png");
  const fs::path pic = w.dir.path() / "p.png";
  WriteFile(pic, FourColourPng(2, 2));
  w.prompter.Queue(PromptAnswer::Path(pic));
  m.Browse();
  // The form only records the full path; the file is not copied while browsing.
  EXPECT_EQ(m.Fields().photo, pic.string());
  EXPECT_EQ(m.PreviewState().file, pic);
  EXPECT_EQ(w.prompter.Questions()[0].file.title, "Presenter's photo");
}

// ---- Logos ------------------------------------------------------------------------

class LogosPage : public ::testing::Test {
 protected:
  void SetUp() override {
    // All five files hold the bytes of a PNG, whatever their extension. The list therefore does
    // not go by content, and neither does the choice of a movie preview for c.swf below.
    for (const char* n : {"b.png", "A.gif", "c.swf", "d.txt", "e.png"})
      WriteFile(w.logos / n, FourColourPng(2, 2));
    WriteFile(w.logos / ".hidden", "x");
    fs::create_directories(w.logos / "sub");
  }
  World w;
  LogoLibraryModel m{w.services, w.logos};
};

TEST_F(LogosPage, ListInNameOrderDefaultInAnyCase) {
  // The default logo is found in any case, unlike a presenter's GUID.
  w.SetOpt("DefaultLogo", "B.PNG");
  m.Load();
  EXPECT_EQ(Names(m), (std::vector<std::string>{"A.gif", "b.png*", "c.swf", "d.txt", "e.png"}));
  m.Select(2);
  m.Click();
  EXPECT_EQ(m.PreviewState().kind, Preview::Kind::kMovie);
  EXPECT_EQ(w.Opt("SelectedLogoGUID"), "c.swf");
  m.MakeDefault();
  EXPECT_EQ(w.Opt("DefaultLogo"), "c.swf");
  // The star has left b.png, so making a new default clears the old mark without another Load.
  EXPECT_EQ(Names(m)[1], "b.png");
}

TEST_F(LogosPage, ImportSeveralAskingForEachTakenName) {
  m.Load();
  const fs::path in = w.dir.path() / "import";
  WriteFile(in / "B.PNG", FourColourPng(3, 3));  // taken in another case
  WriteFile(in / "e.png", FourColourPng(5, 5));  // taken
  WriteFile(in / "new.png", FourColourPng(4, 4));
  WriteFile(in / "bad.png", "nope");
  // The queue follows the order of the import: the four paths, then Yes for B.PNG and No for
  // e.png. The new name is not asked about, and bad.png is only reported, so neither needs an
  // answer here.
  w.prompter.Queue(
      PromptAnswer::Paths({in / "B.PNG", in / "e.png", in / "new.png", in / "bad.png"}));
  w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  w.prompter.Queue(PromptAnswer::Button(MessageResult::No));
  m.Add();
  EXPECT_EQ(Names(m),
            (std::vector<std::string>{"A.gif", "b.png", "c.swf", "d.txt", "e.png", "new.png"}));
  // Yes replaces the content, but the file keeps the library's spelling, b.png.
  EXPECT_EQ(plx::ReadTextFile(w.logos / "b.png", plx::NoBomAs::Utf8),
            plx::ReadTextFile(in / "B.PNG", plx::NoBomAs::Utf8));
  EXPECT_NE(plx::ReadTextFile(w.logos / "e.png", plx::NoBomAs::Utf8),
            plx::ReadTextFile(in / "e.png", plx::NoBomAs::Utf8));
  EXPECT_FALSE(fs::exists(w.logos / "bad.png"));
  // This tells the two spellings apart only on a file system that heeds case; there a plain copy
  // would have left b.png and B.PNG side by side.
  EXPECT_FALSE(fs::exists(w.logos / "B.PNG"));
  EXPECT_EQ(m.Row(), 5);
  EXPECT_EQ(w.Opt("SelectedLogoGUID"), "new.png");
  // The folder the logos came from is remembered apart from the library's own folder.
  EXPECT_EQ(w.Opt("LogoImportFolder"), in.string());
  const auto& q = w.prompter.Questions();
  // The picker, two overwrite questions and the note on bad.png make four.
  ASSERT_EQ(q.size(), 4u);
  EXPECT_TRUE(q[0].file.multiSelect);
  EXPECT_EQ(q[1].text, "Logo with the same name already exists in the playlist. Overwrite?");
  EXPECT_NE(q[3].text.find((in / "bad.png").string()), std::string::npos);
}

TEST_F(LogosPage, CopyFailureAddsNoRowAndOwnFileIsNotCopied) {
  World e;
  LogoLibraryModel empty{e.services, e.logos};
  empty.Load();
  const fs::path src = e.dir.path() / "x.png";
  WriteFile(src, FourColourPng(2, 2));
  e.files.failCopyTo.insert(e.logos / "x.png");
  e.prompter.Queue(PromptAnswer::Path(src));
  empty.Add();
  // The single row with an empty name is the placeholder of an empty list, so the failed copy
  // added nothing.
  EXPECT_EQ(Names(empty), std::vector<std::string>{""});
  EXPECT_EQ(e.Messages().size(), 2u);
  // A library file imported onto itself: asked, kept, no second row.
  m.Load();
  // Source and target are one file here, so carrying out the overwrite could destroy it. The
  // answer is Yes, and the file and its one row must still be there.
  w.prompter.Queue(PromptAnswer::Path(w.logos / "e.png"));
  w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  m.Add();
  EXPECT_EQ(m.Rows().size(), 5u);
  EXPECT_TRUE(fs::is_regular_file(w.logos / "e.png"));
}

TEST_F(LogosPage, DeleteRowsAndFailures) {
  m.Load();
  // The range is given backwards and still means rows 1 to 3.
  m.Select(3, 1);
  w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  m.Delete();
  EXPECT_EQ(Names(m), (std::vector<std::string>{"A.gif", "e.png"}));
  EXPECT_FALSE(fs::exists(w.logos / "c.swf"));
  w.files.failRemove.insert(w.logos / "e.png");
  // A.gif can be removed and e.png cannot, so one row goes and the other stays with a message
  // naming the full path.
  m.Select(0, 1);
  w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  m.Delete();
  EXPECT_EQ(Names(m), (std::vector<std::string>{"e.png"}));
  EXPECT_EQ(w.Messages().back(), "Could not delete the logo:\n" + (w.logos / "e.png").string());
  w.files.failRemove.clear();
  w.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  // No row is selected again: e.png, whose removal failed, is still the current one.
  m.Delete();
  EXPECT_EQ(Names(m), std::vector<std::string>{""});
  EXPECT_EQ(w.Opt("SelectedLogoGUID"), "e.png");  // the last clicked name stays
}

// ---- The dialog's endings ----------------------------------------------------------

TEST(LibraryOptionsDialog, EndingsTable) {
  // The three endings differ in what they leave behind. OK keeps the selection and saves the
  // options, Cancel empties the selection and saves no options, and the close box keeps the
  // selection but saves no options.
  enum End { kOk, kCancel, kClose };
  struct Case {
    End end;
    bool playlists;
    const char* selected;  // SelectedPresenterGUID afterwards
    const char* optionsState;
    // What the Playlists section holds for Jazz: "1" after OK if the playlist exists, otherwise
    // nothing.
    const char* playlistKey;
    const char* duration;
  } cases[] = {
      {kOk, true, "AAA", "1", "1", "9"},
      {kOk, false, "AAA", "1", "<none>", "9"},
      {kCancel, true, "", "<none>", "<none>", "<none>"},
      {kClose, true, "AAA", "<none>", "<none>", "<none>"},
  };
  for (const Case& c : cases) {
    World w;
    AddCard(w.presenters, "P", {"P Q", "", "", "", "1", "", "AAA"});
    WriteFile(w.logos / "l.png", FourColourPng(2, 2));
    if (c.playlists) {
      // An empty playlist.xml is enough for the folder to count as a playlist.
      WriteFile(w.playlists / "Jazz" / "playlist.xml", "");
      WriteFile(w.playlists / "Rock" / "playlist.xml", "");
    }
    // Stored in lower case; Setup must find "Rock" by it and store the real spelling. With no
    // playlists the setting ends up empty.
    w.SetOpt("LastEditedPlaylist", "rock");
    LibraryOptionsModel d(w.services, {w.logos, w.presenters, w.playlists});
    d.Setup();
    // The page is remembered whichever way the dialog ends, even on Cancel, so the check below
    // expects "3" in each case.
    d.SwitchPage(3);
    d.Options().SetDuration("9");
    if (c.end == kOk) d.Ok();
    if (c.end == kCancel) d.Cancel();
    if (c.end == kClose) d.CloseBox();
    d.CloseBox();  // a second ending changes nothing
    EXPECT_EQ(w.Opt("LastOptionsPage"), "3");
    EXPECT_EQ(w.Opt("LastEditedPlaylist"), c.playlists ? "Rock" : "");
    // The only card is selected during Setup, so "AAA" is there without a click, and Cancel has to
    // clear it.
    EXPECT_EQ(w.Opt("SelectedPresenterGUID"), c.selected);
    EXPECT_EQ(w.Opt("SelectedLogoGUID"), c.end == kCancel ? "" : "l.png");
    EXPECT_EQ(w.settings.GetSetting(plx::names::kApp, "Dynamic", "OptionsState", "<none>"),
              c.optionsState);
    EXPECT_EQ(w.settings.GetSetting(plx::names::kApp, "Playlists", "Jazz", "<none>"),
              c.playlistKey);
    EXPECT_EQ(w.Opt("Silent duration"), c.duration);
  }
}

TEST(LibraryOptionsDialog, RememberedPageAndOpenerContract) {
  // A negative number, a word and a page past the last one open page 0. Halves round to the even
  // neighbour, so "2.5" gives 2 and "3.5" gives 4.
  const std::pair<const char*, int> pages[] = {{"-2", 0},  {"abc", 0}, {"2.5", 2},
                                               {"3.5", 4}, {"7", 0},   {"1", 1}};
  for (const auto& [stored, page] : pages) {
    World w;
    w.SetOpt("LastOptionsPage", stored);
    LibraryOptionsModel d(w.services, {w.logos, w.presenters, w.playlists});
    d.Setup();
    EXPECT_EQ(d.CurrentPage(), page) << stored;
    // A new world has no library folders, so it is Setup that makes them.
    EXPECT_TRUE(fs::is_directory(w.logos));
    EXPECT_TRUE(fs::is_directory(w.playlists));
  }
  World w;
  AddCard(w.presenters, "A", {"A One", "", "", "", "1", "", "AAAAAAAAAAAA"});
  AddCard(w.presenters, "B", {"B Two", "", "", "", "1", "", "BBBBBBBBBBBB"});
  WriteFile(w.logos / "one.png", FourColourPng(2, 2));
  WriteFile(w.logos / "Two.png", FourColourPng(2, 2));
  {
    LibraryOptionsModel d(w.services, {w.logos, w.presenters, w.playlists});
    d.Setup();
    // Setup selects the first row by itself, so the next call has something to change.
    EXPECT_EQ(w.Opt("SelectedPresenterGUID"), "AAAAAAAAAAAA");
    // The opener's GUID is matched in any case, and Chosen below returns the spelling from the
    // card.
    d.OpenOn(kPresentersPage, "bbbbbbbbbbbb");
    EXPECT_EQ(d.CurrentPage(), 1);
    EXPECT_EQ(d.Presenters().Row(), 1);
    d.Ok();
    EXPECT_EQ(d.Chosen(kPresentersPage), "BBBBBBBBBBBB");
  }
  {
    LibraryOptionsModel d(w.services, {w.logos, w.presenters, w.playlists});
    d.Setup();
    d.OpenOn(kLogosPage, "TWO.PNG");
    EXPECT_EQ(d.Logos().PreviewState().file, w.logos / "Two.png");
    d.Cancel();
    // After Cancel the opener gets an empty string, even though OpenOn had selected a logo.
    EXPECT_EQ(d.Chosen(kLogosPage), "");
  }
}

TEST(LibraryOptionsDialog, UnusableLibraryFolderIsTold) {
  World w;
  // A regular file stands where the logos folder should be, so the folder cannot be made.
  WriteFile(w.logos, "a file in the folder's place");
  LibraryOptionsModel d(w.services, {w.logos, w.presenters, w.playlists});
  d.Setup();
  // Exactly one message: the presenters and playlists folders can be made and cause none.
  ASSERT_EQ(w.Messages().size(), 1u);
  EXPECT_NE(w.Messages()[0].find(w.logos.string()), std::string::npos);
  // The page still works and shows its placeholder row.
  EXPECT_EQ(d.Logos().Rows().size(), 1u);
}

}  // namespace
}  // namespace authoring::library::testing
