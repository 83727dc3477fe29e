/*
 * Exercises class registration and creation, class id normalisation, event sources and the error
 * slot kept for each thread. Routines is registered during static initialisation, and several
 * registry tests rely on that. Tests that need a further class register it with a
 * ScopedClassOverride, which ends with its block, so that nothing leaks into the next test. The
 * error tests share one slot on the main thread and leave it empty behind them.
 */
#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/com/error_info.h"
#include "platform/com/events.h"

namespace plx {
namespace {

constexpr std::string_view kRoutinesClsid = "{0C3F5E2A-91B4-4D7E-A1C2-3B4D5E6F7A80}";

struct IRoutines {
  virtual ~IRoutines() = default;
  virtual std::string Name() const = 0;
};
struct IOther {
  virtual ~IOther() = default;
};

class Routines : public ComObject, public IRoutines {
 public:
  explicit Routines(std::string name = "real") : name_(std::move(name)) {}
  std::string Name() const override { return name_; }

 private:
  std::string name_;
};

// Registered the way a library registers its classes.
ClassRegistrar gRoutines{"TsyPPTConvXP.cRoutines", kRoutinesClsid,
                         [] { return std::make_shared<Routines>(); }};

TEST(ClassRegistry, CreatesByProgIdOrClassIdInAnySpelling) {
  ASSERT_TRUE(gRoutines.registered());
  // Both kinds of name are matched without regard to case, and a class id also without its braces.
  for (std::string_view name : {"TsyPPTConvXP.cRoutines", "tsypptconvxp.CROUTINES",
                                "{0C3F5E2A-91B4-4D7E-A1C2-3B4D5E6F7A80}",
                                "0c3f5e2a-91b4-4d7e-a1c2-3b4d5e6f7a80"}) {
    std::shared_ptr<IRoutines> r;
    EXPECT_EQ(CreateObject(name, r), S_OK) << name;
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(r->Name(), "real");
  }
  // ClassIdOf answers in the braced upper-case spelling, which is how kRoutinesClsid is written.
  EXPECT_EQ(ClassRegistry::Instance().ClassIdOf("TsyPPTConvXP.cRoutines"), kRoutinesClsid);
}

TEST(ClassRegistry, UnknownOrMalformedNamesFailCleanly) {
  // The opening brace decides which error comes back: a braced name that is no well-formed id
  // gives CO_E_CLASSSTRING, while a well-formed but unknown id, an unknown name and the empty name
  // give REGDB_E_CLASSNOTREG.
  const std::vector<std::pair<std::string_view, HRESULT>> cases = {
      {"PLX7.cNoSuchClass", REGDB_E_CLASSNOTREG},
      {"", REGDB_E_CLASSNOTREG},
      {"{00000000-0000-0000-0000-000000000000}", REGDB_E_CLASSNOTREG},
      {"{0C3F5E2A-91B4-4D7E-A1C2}", CO_E_CLASSSTRING},
      {"{not a class id}", CO_E_CLASSSTRING},
  };
  for (const auto& [name, expected] : cases) {
    // The pointer starts out set, so the check after Create proves that a failure clears it rather
    // than leaving the old object in place.
    std::shared_ptr<ComObject> object = std::make_shared<ComObject>();
    EXPECT_EQ(ClassRegistry::Instance().Create(name, object), expected) << name;
    EXPECT_FALSE(object);
    EXPECT_FALSE(CreateObject(name)) << name;
  }
}

TEST(ClassRegistry, WrongInterfaceIsNoInterface) {
  std::shared_ptr<IOther> other;
  // The class is found and created here; it is the cast to IOther that fails, because Routines
  // does not implement it.
  EXPECT_EQ(CreateObject("TsyPPTConvXP.cRoutines", other), E_NOINTERFACE);
  EXPECT_FALSE(other);
}

TEST(ClassRegistry, FailingFactoriesAreReportedNotThrown) {
  // A factory that throws and one that returns null must both come back as E_FAIL, so callers need
  // only look at the result.
  ScopedClassOverride throws("PLX7.cThrows", "", []() -> std::shared_ptr<ComObject> {
    throw std::runtime_error("constructor failed");
  });
  ScopedClassOverride null("PLX7.cNull", "", [] { return std::shared_ptr<ComObject>(); });
  std::shared_ptr<ComObject> object;
  EXPECT_EQ(ClassRegistry::Instance().Create("PLX7.cThrows", object), E_FAIL);
  EXPECT_EQ(ClassRegistry::Instance().Create("PLX7.cNull", object), E_FAIL);
}

TEST(ClassRegistry, FakeOverridesTheClassForItsScopeOnly) {
  {
    ScopedClassOverride fake("TsyPPTConvXP.cRoutines", kRoutinesClsid,
                             [] { return std::make_shared<Routines>("fake"); });
    // The fake must answer under the name and under the class id, since code may create the class
    // by either.
    EXPECT_EQ(CreateObject<IRoutines>("TsyPPTConvXP.cRoutines")->Name(), "fake");
    EXPECT_EQ(CreateObject<IRoutines>(kRoutinesClsid)->Name(), "fake");
  }
  // Leaving the block brings the earlier registration back; it is not merely the fake that
  // disappears.
  EXPECT_EQ(CreateObject<IRoutines>("TsyPPTConvXP.cRoutines")->Name(), "real");
}

TEST(ClassRegistry, RegistrationEndsWithItsRegistrar) {
  {
    ScopedClassOverride temp("PLX7.cPublish", "", [] { return std::make_shared<Routines>(); });
    EXPECT_TRUE(ClassRegistry::Instance().IsRegistered("plx7.cpublish"));
  }
  EXPECT_FALSE(ClassRegistry::Instance().IsRegistered("PLX7.cPublish"));
}

// A cookie of 0 means refused. The cases are an empty name, a malformed class id, a name that
// begins like a class id and so could not be told from one, and a missing factory.
TEST(ClassRegistry, RefusesUnusableRegistrations) {
  auto factory = [] { return std::make_shared<ComObject>(); };
  auto& registry = ClassRegistry::Instance();
  EXPECT_EQ(registry.Register("", "", factory), 0u);
  EXPECT_EQ(registry.Register("A.b", "{bad}", factory), 0u);
  EXPECT_EQ(registry.Register("{looks-like-a-clsid}", "", factory), 0u);
  EXPECT_EQ(registry.Register("A.b", "", nullptr), 0u);
}

TEST(ClassRegistry, ObjectsLiveWhileSomeoneHoldsThem) {
  std::weak_ptr<IRoutines> weak;
  {
    auto r = CreateObject<IRoutines>("TsyPPTConvXP.cRoutines");
    auto second = r;
    weak = r;
    // The second pointer still holds the object here. Once the block ends nothing does, which
    // shows that the registry keeps no reference to what it creates.
    r.reset();
    EXPECT_FALSE(weak.expired());
  }
  EXPECT_TRUE(weak.expired());
}

TEST(NormalizeClassId, Table) {
  // The refused cases are a missing closing brace, a text of the right length (38 characters)
  // whose dashes stand in the wrong places, a letter that is no hex digit, and an empty text.
  const std::vector<std::pair<std::string_view, std::optional<std::string>>> cases = {
      {"{a1b2c3d4-e5f6-a7b8-c9d0-e1f2a3b4c5d6}", "{A1B2C3D4-E5F6-A7B8-C9D0-E1F2A3B4C5D6}"},
      {"A1B2C3D4-E5F6-A7B8-C9D0-E1F2A3B4C5D6", "{A1B2C3D4-E5F6-A7B8-C9D0-E1F2A3B4C5D6}"},
      {"{A1B2C3D4-E5F6-A7B8-C9D0-E1F2A3B4C5D6", std::nullopt},
      {"{A1B2C3D4E5F6-A7B8-C9D0-E1F2A3B4C5D6-}", std::nullopt},
      {"{G1B2C3D4-E5F6-A7B8-C9D0-E1F2A3B4C5D6}", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(NormalizeClassId(text), expected) << text;
}

struct ConversionEvents {
  virtual ~ConversionEvents() = default;
  virtual void AbortConversion(bool& cancel) = 0;
};

// A listener that counts its calls. It only ever sets cancel to true, so a listener without
// objection leaves an earlier answer standing. The count goes up before onCall runs, so a call
// that throws is counted too.
struct Dialog : ConversionEvents {
  int calls = 0;
  bool answer = false;
  std::function<void()> onCall;
  void AbortConversion(bool& cancel) override {
    ++calls;
    if (answer) cancel = true;
    if (onCall) onCall();
  }
};

TEST(EventSource, RaisesToLiveListenersInOrder) {
  EventSource<ConversionEvents> source;
  auto first = std::make_shared<Dialog>();
  auto second = std::make_shared<Dialog>();
  second->answer = true;
  source.Advise(first);
  auto cookie = source.Advise(second);
  bool cancel = false;
  source.Raise([&](ConversionEvents& l) { l.AbortConversion(cancel); });
  EXPECT_TRUE(cancel);
  EXPECT_EQ(first->calls, 1);
  EXPECT_EQ(second->calls, 1);

  EXPECT_TRUE(source.Unadvise(cookie));
  // A cookie is good for one Unadvise; the second attempt reports false.
  EXPECT_FALSE(source.Unadvise(cookie));
  cancel = false;
  source.Raise([&](ConversionEvents& l) { l.AbortConversion(cancel); });
  EXPECT_FALSE(cancel);
  EXPECT_EQ(second->calls, 1);
}

TEST(EventSource, HoldsListenersWeakly) {
  EventSource<ConversionEvents> source;
  auto listener = std::make_shared<Dialog>();
  std::weak_ptr<Dialog> weak = listener;
  // The source takes no share in the listener, so the reset below destroys it without an Unadvise.
  source.Advise(listener);
  EXPECT_EQ(source.ListenerCount(), 1u);
  listener.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(source.ListenerCount(), 0u);
  bool cancel = false;
  source.Raise([&](ConversionEvents& l) { l.AbortConversion(cancel); });  // skipped, no crash
  EXPECT_EQ(source.Advise(std::weak_ptr<ConversionEvents>()), 0u);
}

TEST(EventSource, ListenerMayUnadviseOthersOrThrowWhileRaised) {
  EventSource<ConversionEvents> source;
  auto first = std::make_shared<Dialog>();
  auto second = std::make_shared<Dialog>();
  auto third = std::make_shared<Dialog>();
  source.Advise(first);
  auto secondCookie = source.Advise(second);
  source.Advise(third);
  // The first listener removes the second while the event is being raised and then throws. The
  // second must not be called any more, and the third must still get its call, so Raise has to
  // look at each registration again and contain each exception.
  first->onCall = [&] {
    source.Unadvise(secondCookie);
    throw std::runtime_error("listener failed");
  };
  bool cancel = false;
  EXPECT_NO_THROW(source.Raise([&](ConversionEvents& l) { l.AbortConversion(cancel); }));
  EXPECT_EQ(second->calls, 0);
  EXPECT_EQ(third->calls, 1);
}

}  // namespace
}  // namespace plx

namespace plx {
namespace {

TEST(ErrorInfo, RaisedErrorIsTakenOnce) {
  EXPECT_EQ(TakeErrorInfo().number, S_OK);
  // 27049 is 0x69A9, and ObjectError puts it into the low half of 0x80040000, which gives
  // 0x800469A9.
  HRESULT hr = RaiseError(ObjectError(27049), "cRegistry", "Failed to set registry value");
  EXPECT_EQ(hr, MakeHResult(0x800469A9));
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(TakeErrorInfo(), (ErrorInfo{hr, "cRegistry", "Failed to set registry value"}));
  // Taking the error empties the slot, so a second take reports S_OK.
  EXPECT_EQ(TakeErrorInfo().number, S_OK);
  EXPECT_EQ(RaiseError(S_OK, "x", "no number"), E_FAIL);  // never success
  ClearErrorInfo();
  EXPECT_EQ(TakeErrorInfo().number, S_OK);
}

TEST(ErrorInfo, IsKeptPerThread) {
  RaiseError(26001, "cRegistry", "main thread");
  // The thread is joined before the main thread takes its own error, so the other thread looks
  // while that error is still pending.
  std::thread([] { EXPECT_EQ(TakeErrorInfo().number, S_OK); }).join();
  EXPECT_EQ(TakeErrorInfo().description, "main thread");
}

}  // namespace
}  // namespace plx
