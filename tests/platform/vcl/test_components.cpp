/*
 * Exercises TComponent ownership and the services built on it: owned lists and lookup by name,
 * freeing in reverse order, name rules, insert and remove notifications, free notification between
 * unrelated owners, and the csDestroying and csDesigning states. TWatcher records each
 * notification as text, and TRefHolder records whether a reference it held was cleared before it
 * was freed. Further tests cover TPersistent Assign errors and name paths, the class registry and
 * the property accessors of TypInfo, and the TDataModule create and destroy events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers_fixtures.h"

namespace {

// Records every Notification it receives.
class TWatcher : public TComponent {
 public:
  using TComponent::TComponent;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    // The base handler runs first, so default handling still takes place before the event is
    // recorded.
    TComponent::Notification(AComponent, Operation);
    Events.push_back((Operation == opInsert ? "insert " : "remove ") + AComponent->Name());
  }
  std::vector<std::string> Events;
};

}  // namespace

TEST(Component, OwnerListsOwnedInOrderAndFindsByNameIgnoringCase) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  a->SetName("Alpha");
  auto* b = new TComponent(&owner);
  b->SetName("Beta");
  ASSERT_EQ(owner.ComponentCount(), 2);
  EXPECT_EQ(owner.Components(0), a);
  EXPECT_EQ(owner.Components(1), b);
  EXPECT_EQ(b->ComponentIndex(), 1);
  EXPECT_EQ(a->Owner(), &owner);
  EXPECT_EQ(owner.FindComponent("BETA"), b);
  // An empty name never matches, not even a component that has no name.
  EXPECT_EQ(owner.FindComponent(""), nullptr);
  EXPECT_EQ(owner.FindComponent("Gamma"), nullptr);
  EXPECT_THROW(owner.Components(2), EListError);
  b->SetComponentIndex(0);
  EXPECT_EQ(owner.Components(0), b);
}

TEST(Component, FreeingTheOwnerFreesOwnedInReverseOrder) {
  std::vector<std::string> log;
  {
    TComponent owner(nullptr);
    for (const char* n : {"One", "Two", "Three"}) {
      auto* c = new TTestComponent(&owner);
      c->SetName(n);
      c->Log = &log;
    }
    auto* nested = new TTestComponent(owner.FindComponent("Two"));
    nested->SetName("Inner");
    nested->Log = &log;
  }
  // Owned components are freed last first, and a component frees its own children as it goes:
  // Two's entry comes before Inner's, and One's comes last.
  EXPECT_EQ(log, (std::vector<std::string>{"destroy Three", "destroy Two", "destroy Inner", "destroy One"}));
}

TEST(Component, FreeingAnOwnedComponentRemovesItFromItsOwner) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  delete a;
  EXPECT_EQ(owner.ComponentCount(), 0);
}

TEST(Component, NamesAreValidatedAndUniqueWithinTheOwner) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  a->SetName("Button1");
  auto* b = new TComponent(&owner);
  // Names are unique within the owner regardless of case; the refused rename leaves b with no
  // name.
  EXPECT_THROW(b->SetName("button1"), EComponentError);
  EXPECT_EQ(b->Name(), "");
  // Each name must be an identifier: a leading digit, a space, a hyphen, a dot and non-ASCII bytes
  // are all refused.
  for (const char* bad : {"1abc", "a b", "a-b", "a.b", "\xC3\xA4"}) EXPECT_THROW(b->SetName(bad), EComponentError) << bad;
  a->SetName("BUTTON1");  // the same name in another case is a rename of itself
  EXPECT_EQ(a->Name(), "BUTTON1");
  b->SetName("_b2");
  EXPECT_EQ(b->Name(), "_b2");
  // Inserting a component whose name is taken fails and leaves it where it was.
  TComponent other(nullptr);
  auto* c = new TComponent(&other);
  c->SetName("_B2");
  // _B2 clashes with _b2 under case-insensitive comparison, so the insert fails and c keeps its
  // old owner.
  EXPECT_THROW(owner.InsertComponent(c), EComponentError);
  EXPECT_EQ(c->Owner(), &other);
}

TEST(Component, OwnerPassesInsertAndRemoveNotificationsToItsComponents) {
  TComponent owner(nullptr);
  auto* w = new TWatcher(&owner);
  w->SetName("W");
  auto* c = new TComponent(nullptr);
  c->SetName("C");
  owner.InsertComponent(c);
  // W receives both notices because the owner passes each insert and remove on to every component
  // it owns.
  owner.RemoveComponent(c);
  EXPECT_EQ(c->Owner(), nullptr);
  EXPECT_EQ(w->Events, (std::vector<std::string>{"insert C", "remove C"}));
  w->Events.clear();
  owner.InsertComponent(c);
  delete c;  // freeing an owned component tells its siblings through the owner
  EXPECT_EQ(w->Events, (std::vector<std::string>{"insert C", "remove C"}));
}

TEST(Component, FreeNotificationClearsReferencesAcrossOwners) {
  TComponent form1(nullptr), form2(nullptr);
  auto* holder = new TTestComponent(&form1);
  auto* target = new TTestComponent(&form2);
  holder->SetBuddy(target);
  // SetBuddy asks for a free notification from the target, which marks the target with
  // csFreeNotification.
  EXPECT_TRUE(target->ComponentState().Contains(csFreeNotification));
  delete target;
  EXPECT_EQ(holder->Buddy(), nullptr);

  // The link works in both directions: freeing the holder unlinks it from the target.
  auto* t2 = new TTestComponent(&form2);
  auto* h2 = new TTestComponent(&form1);
  h2->SetBuddy(t2);
  // Freeing the holder must unregister it from the target, or deleting t2 on the next line would
  // notify a freed object.
  delete h2;
  delete t2;  // must not notify the freed holder

  // RemoveFreeNotification stops the notice.
  auto* t3 = new TTestComponent(&form2);
  TWatcher watcher(nullptr);
  t3->FreeNotification(&watcher);
  t3->RemoveFreeNotification(&watcher);
  delete t3;
  EXPECT_TRUE(watcher.Events.empty());
}

TEST(Component, FreeingTheOwnerNotifiesHoldersElsewhere) {
  TComponent keeper(nullptr);
  auto* holder = new TTestComponent(&keeper);
  {
    TComponent form(nullptr);
    auto* target = new TTestComponent(&form);
    holder->SetBuddy(target);
  }
  // The target is freed along with its owner form, and the holder, owned elsewhere, still sees its
  // reference cleared.
  EXPECT_EQ(holder->Buddy(), nullptr);
}

namespace {
// Holds a reference to a sibling and reports, when freed, whether it still held it.
class TRefHolder : public TComponent {
 public:
  TRefHolder(TComponent* AOwner, bool* StillHeld) : TComponent(AOwner), FStillHeld(StillHeld) {}
  // Records, at destruction, whether the reference was still set, so the test can tell whether the
  // removal notice arrived first.
  ~TRefHolder() override { *FStillHeld = FRef != nullptr; }
  void Hold(TComponent* C) {
    FRef = C;
    C->FreeNotification(this);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FRef) FRef = nullptr;
  }

 private:
  TComponent* FRef = nullptr;
  bool* FStillHeld;
};
}  // namespace

// The target is created last, so the owner frees it first; its removal notice must reach the
// holder before the holder is freed.
TEST(Component, FreeingTheOwnerTellsSiblingsBeforeAComponentTheyReferToGoes) {
  // The referenced component is created last, so the owner frees it first.
  bool stillHeld = true;
  {
    TComponent form(nullptr);
    auto* holder = new TRefHolder(&form, &stillHeld);
    auto* target = new TComponent(&form);
    holder->Hold(target);
  }
  EXPECT_FALSE(stillHeld);
}

TEST(Component, DestroyingMarksOwnedComponents) {
  TComponent owner(nullptr);
  auto* a = new TComponent(&owner);
  auto* b = new TComponent(a);
  // Destroying marks not only the components the owner holds directly but also b, which a owns.
  owner.Destroying();
  EXPECT_TRUE(a->ComponentState().Contains(csDestroying));
  EXPECT_TRUE(b->ComponentState().Contains(csDestroying));
}

TEST(Component, DesigningPassesToInsertedComponents) {
  TComponent owner(nullptr);
  owner.SetDesigning(true);
  auto* a = new TComponent(&owner);
  EXPECT_TRUE(a->ComponentState().Contains(csDesigning));
}

TEST(Component, CannotOwnItsOwnOwner) {
  TComponent a(nullptr);
  auto* b = new TComponent(&a);
  // b is owned by a, so a cannot become b's owned component; a refused insert leaves a without an
  // owner.
  EXPECT_THROW(b->InsertComponent(&a), EComponentError);
  EXPECT_EQ(a.Owner(), nullptr);
}

TEST(Persistent, AssignOfUnrelatedClassesRaisesConvertError) {
  TTestFont f;
  TStringList s;
  try {
    f.Assign(&s);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TStringList to a TTestFont");
  }
  try {
    f.Assign(nullptr);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    // A null source is named "nil" in the message.
    EXPECT_EQ(e.Message(), "Cannot assign a nil to a TTestFont");
  }
  TTestFont g;
  g.SetSize(12);
  f.Assign(&g);
  EXPECT_EQ(f.Size(), 12);
}

TEST(Persistent, NamePathsFollowOwners) {
  TComponent form(nullptr);
  form.SetName("Form1");
  auto* c = new TTestComponent(&form);
  c->SetName("List1");
  auto* item = c->Items()->Add();
  c->Items()->Add();
  // A component's path is its own name without the form's, while collections and items extend it
  // with .Items and [index].
  EXPECT_EQ(c->GetNamePath(), "List1");
  EXPECT_EQ(c->Items()->GetNamePath(), "List1.Items");
  EXPECT_EQ(c->Items()->Items(1)->GetNamePath(), "List1.Items[1]");
  EXPECT_EQ(item->GetOwner(), c->Items());
  EXPECT_EQ(c->Items()->GetOwner(), c);
}

TEST(ClassInfo, NamesParentsAndRegistry) {
  RegisterTestClasses();
  TTestComponent c(nullptr);
  EXPECT_EQ(c.ClassName(), "TTestComponent");
  EXPECT_TRUE(c.InheritsFrom(TComponent::StaticClass()));
  EXPECT_TRUE(c.InheritsFrom(TPersistent::StaticClass()));
  EXPECT_FALSE(c.InheritsFrom(TCollection::StaticClass()));
  // Lookup in the registry ignores case, but finds only classes added by RegisterTestClasses.
  EXPECT_EQ(GetClass("ttestcomponent"), TTestComponent::StaticClass());
  EXPECT_EQ(GetClass("TNoSuchClass"), nullptr);
  EXPECT_THROW(FindClass("TNoSuchClass"), EClassNotFound);
  TComponent* made = TTestComponent::StaticClass()->CreateComponent(nullptr);
  EXPECT_EQ(made->ClassType(), TTestComponent::StaticClass());
  delete made;
}

TEST(ClassInfo, PropertyListPutsInheritedFirstAndAccessorsCheckKinds) {
  auto props = GetPropList(TTestComponent::StaticClass());
  ASSERT_GE(props.size(), 3u);
  // Inherited properties come first: Tag before Caption.
  EXPECT_EQ(props[0]->Name, "Tag");
  EXPECT_EQ(props[1]->Name, "Caption");
  TTestComponent c(nullptr);
  SetEnumProp(&c, "Shape", "tsTriangle");
  EXPECT_EQ(c.Shape(), tsTriangle);
  EXPECT_EQ(GetEnumProp(&c, "shape"), "tsTriangle");
  SetSetProp(&c, "Flags", "[tfBold, tfUnderline]");
  EXPECT_EQ(GetSetProp(&c, "Flags", true), "[tfBold, tfUnderline]");
  EXPECT_TRUE(c.Flags().Contains(tfUnderline));
  SetStrProp(&c, "Caption", "x");
  EXPECT_EQ(c.Caption(), "x");
  // A boolean property is read through the enum accessor as "True".
  EXPECT_EQ(GetEnumProp(&c, "Enabled"), "True");
  EXPECT_THROW(SetEnumProp(&c, "Shape", "tsHexagon"), EPropertyError);
  EXPECT_THROW(GetStrProp(&c, "Count"), EPropertyError);
  EXPECT_THROW(GetOrdProp(&c, "Nope"), EPropertyError);
  // A value of 2^40 is refused for Count rather than cut down to fit.
  EXPECT_THROW(SetOrdProp(&c, "Count", std::int64_t(1) << 40), EPropertyError);
  EXPECT_EQ(GetObjectProp(&c, "Font"), c.Font());
}

TEST(DataModule, RaisesOnCreateAndOnDestroy) {
  std::vector<std::string> events;
  auto* dm = TDataModule::CreateNew(nullptr);
  dm->OnCreate = [&](TObject*) { events.push_back("create"); };
  dm->OnDestroy = [&](TObject* s) {
    // The handler checks that csDestroying is already set when OnDestroy runs.
    events.push_back(std::string("destroy ") + (static_cast<TComponent*>(s)->ComponentState().Contains(csDestroying) ? "(destroying)" : ""));
  };
  dm->DoCreate();
  new TComponent(dm);
  // Deleting the module also frees the component it owns.
  delete dm;
  EXPECT_EQ(events, (std::vector<std::string>{"create", "destroy (destroying)"}));
}
