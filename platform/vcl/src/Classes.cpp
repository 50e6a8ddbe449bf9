/*
 * Implements the base object, persistent and component classes: per-class descriptors built once,
 * assignment by double dispatch, and the ownership tree of components. An owner keeps its children
 * in FComponents and each child points back through FOwner. InsertComponent and RemoveComponent
 * keep both sides in step and announce changes through Notification, while Insert and Remove
 * change the links silently. Components that are not siblings can be linked both ways through
 * FFreeNotifies, so removing either one reaches the other. Destruction runs in a fixed order: mark
 * the subtree csDestroying, unlink and tell free-notification partners, delete the children, then
 * leave the owner.
 */
#include "vcl/Classes.h"

#include <algorithm>

#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

// ---------------------------------------------------------------------------------------------
// TObject, TPersistent

TClass TObject::StaticClass() {
  // Built on the first call and shared afterwards. Each descriptor is given its parent's
  // descriptor, which links the chain up to TObject.
  static const TClass c = TClassBuilder<TObject>("TObject", nullptr).Build();
  return c;
}

// Uses the runtime class, so a derived object reports its own name even when reached through a
// base pointer.
std::string TObject::ClassName() const { return ClassType()->Name; }

bool TObject::InheritsFrom(TClass Class) const { return ClassType()->InheritsFrom(Class); }

TClass TPersistent::StaticClass() {
  static const TClass c = TClassBuilder<TPersistent>("TPersistent", TObject::StaticClass()).Build();
  return c;
}

// Assignment is double dispatch: the source decides through AssignTo whether it can copy into this
// object. A null source fails at once, with "nil" in the message.
void TPersistent::Assign(TPersistent* Source) {
  if (Source)
    Source->AssignTo(this);
  else
    AssignError(nullptr);
}

// Reached when no override of AssignTo accepts Dest, so the error is raised on Dest and names this
// object as the source.
void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

// Always throws. For example, assigning a TCollection to a TComponent gives "Cannot assign a
// TCollection to a TComponent".
void TPersistent::AssignError(TPersistent* Source) {
  std::string from = Source ? Source->ClassName() : std::string("nil");
  throw EConvertError("Cannot assign a " + from + " to a " + ClassName());
}

// Prefixes the owner's path and a dot unless that path is empty; an object without an owner gives
// just its class name.
std::string TPersistent::GetNamePath() const {
  std::string r = ClassName();
  if (TPersistent* o = GetOwner()) {
    std::string s = o->GetNamePath();
    if (!s.empty()) r = s + "." + r;
  }
  return r;
}

void TPersistent::DefineProperties(TFiler&) {}

// ---------------------------------------------------------------------------------------------
// TComponent

TClass TComponent::StaticClass() {
  // Tag is published as an integer with default 0 over the full 64-bit range.
  static const TClass c = TClassBuilder<TComponent>("TComponent", TPersistent::StaticClass())
                              .Component()
                              .Int("Tag", &TComponent::Tag, &TComponent::SetTag, 0, INT64_MIN, INT64_MAX)
                              .Build();
  return c;
}

// Joining the owner goes through InsertComponent, so the cycle and name checks and the owner's
// Notification apply from construction.
TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

// The subtree is flagged csDestroying before anything is unlinked, so handlers called during
// teardown can see that it is going away.
TComponent::~TComponent() {
  Destroying();
  RemoveFreeNotifications();
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const {
  // Valid indexes run from 0 to ComponentCount()-1; anything else throws EListError naming the
  // index.
  if (Index < 0 || Index >= ComponentCount()) throw EListError(Format("List index out of bounds (%d)", Index));
  return FComponents[std::size_t(Index)];
}

// Finds the position in the owner's list by linear search; -1 when there is no owner.
int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& v = FOwner->FComponents;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : int(it - v.begin());
}

// The target is clamped: with 5 components, Value 9 becomes 4 and -3 becomes 0. Erasing first and
// then inserting at the clamped index leaves the component exactly at that index.
void TComponent::SetComponentIndex(int Value) {
  if (!FOwner) return;
  auto& v = FOwner->FComponents;
  int cur = ComponentIndex();
  if (cur < 0) return;
  Value = std::clamp(Value, 0, int(v.size()) - 1);
  if (Value == cur) return;
  v.erase(v.begin() + cur);
  v.insert(v.begin() + Value, this);
}

TComponent* TComponent::FindComponent(const std::string& AName) const {
  // An empty name never matches, so unnamed components cannot be found; other names are compared
  // with SameText.
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, AName)) return c;
  return nullptr;
}

// Validation runs before FName changes, so a refused name leaves the component as it was. An empty
// name is accepted and clears the name.
void TComponent::SetName(const std::string& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("'" + NewName + "' is not a valid component name");
  // Uniqueness is checked among the siblings by the owner; a component without an owner checks the
  // name against its own children.
  if (FOwner)
    FOwner->ValidateRename(this, FName, NewName);
  else
    ValidateRename(nullptr, FName, NewName);
  FName = NewName;
}

void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName) {
  (void)AComponent;
  // A new name that matches the current one by SameText passes, so a component can be renamed in
  // case without finding itself as a clash.
  if (!NewName.empty() && !SameText(CurName, NewName) && FindComponent(NewName))
    throw EComponentError("A component named " + NewName + " already exists");
}

// Insert and Remove only change the list and the back pointer; InsertComponent and RemoveComponent
// add the checks and notifications around them.
void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it != FComponents.end()) FComponents.erase(it);
  // FOwner is cleared even when AComponent was not in the list.
  AComponent->FOwner = nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // Walks up the owner chain from this component. If AComponent is this component or any of its
  // owners, the insert would create a cycle.
  for (TComponent* o = this; o; o = o->FOwner)
    if (o == AComponent) throw EComponentError("A component cannot own itself or its owner");
  ValidateInsert(AComponent);
  // Validated before the component leaves its old owner, so a refused insert changes nothing.
  ValidateRename(AComponent, std::string(), AComponent->FName);
  // Leaving the old owner goes through RemoveComponent, so the old tree hears opRemove before the
  // new tree hears opInsert.
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  // A component inserted into a designing owner becomes designing, together with its own children.
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  // Null, and components owned elsewhere, are ignored. The notification runs while AComponent is
  // still in FComponents, so it is also told of its own removal.
  if (!AComponent || AComponent->FOwner != this) return;
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    // Taking children from the back means each removal erases the last element of the vector.
    TComponent* c = FComponents.back();
    // A component others asked to hear about (siblings link through the owner, not through
    // free-notification lists) is announced, so they drop their references before it goes.
    if (c->FComponentState.Contains(csFreeNotification)) RemoveComponent(c);
    else Remove(c);
    // Remove or RemoveComponent has already cleared c's FOwner, so its destructor does not try to
    // leave this owner again.
    delete c;
  }
}

void TComponent::Destroying() {
  // The flag makes the call idempotent: the TComponent destructor and subclasses such as
  // TDataModule both call it, and the subtree is marked only once.
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // Siblings are not linked, because the shared owner's Notification already reaches all of them
  // when one is removed. Any other pair is linked both ways, without duplicates.
  if (!FOwner || AComponent->FOwner != FOwner) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
      FFreeNotifies.push_back(AComponent);
    auto& other = AComponent->FFreeNotifies;
    if (std::find(other.begin(), other.end(), this) == other.end()) other.push_back(this);
  }
  // Set even for siblings; DestroyComponents checks this flag to announce the component through
  // RemoveComponent.
  FComponentState.Include(csFreeNotification);
}

// Unlinks both directions. A partner that was never linked changes nothing, and null is ignored.
void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  auto drop = [](std::vector<TComponent*>& v, TComponent* c) {
    auto it = std::find(v.begin(), v.end(), c);
    if (it != v.end()) v.erase(it);
  };
  drop(FFreeNotifies, AComponent);
  drop(AComponent->FFreeNotifies, this);
}

void TComponent::RemoveFreeNotifications() {
  // Each partner is unlinked before it hears of the removal, so an override that forgets to call
  // the inherited Notification cannot keep this loop going.
  while (!FFreeNotifies.empty()) {
    TComponent* c = FFreeNotifies.back();
    RemoveFreeNotification(c);
    c->Notification(this, opRemove);
  }
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // A component being removed is first dropped from the free-notification links, so no link to it
  // outlives it.
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // Iterate over a copy: handlers may free or insert components.
  std::vector<TComponent*> list = FComponents;
  // Before each call the live list is checked, so a child that an earlier handler removed is
  // skipped; children added meanwhile are not reached.
  for (TComponent* c : list)
    if (std::find(FComponents.begin(), FComponents.end(), c) != FComponents.end()) c->Notification(AComponent, Operation);
}

// Loading ends here by clearing csLoading.
void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  // Sets or clears csDesigning on this component and, when SetChildren is true, through the whole
  // subtree.
  SetComponentStateFlag(csDesigning, Value);
  if (SetChildren)
    for (TComponent* c : FComponents) c->SetDesigning(Value, true);
}

void TComponent::SetComponentStateFlag(TComponentStateFlag Flag, bool On) {
  if (On)
    FComponentState.Include(Flag);
  else
    FComponentState.Exclude(Flag);
}

// The base class reports no children, so Proc is never called.
void TComponent::GetChildren(const std::function<void(TComponent*)>&, TComponent*) {}

// Left and Top are streamed as extra properties and written only when non-zero. Reading accepts
// -32768 to 65535 and narrows the value to int.
void TComponent::DefineProperties(TFiler& Filer) {
  Filer.DefineProperty(
      "Left", [this](TReader& r) { FDesignLeft = int(r.ReadInteger(-32768, 65535)); },
      [this](TWriter& w) { w.WriteInteger(FDesignLeft); }, FDesignLeft != 0);
  Filer.DefineProperty(
      "Top", [this](TReader& r) { FDesignTop = int(r.ReadInteger(-32768, 65535)); },
      [this](TWriter& w) { w.WriteInteger(FDesignTop); }, FDesignTop != 0);
}

// ---------------------------------------------------------------------------------------------
// TDataModule

TClass TDataModule::StaticClass() {
  // Registered as a component class like TComponent, with no published properties of its own.
  static const TClass c = TClassBuilder<TDataModule>("TDataModule", TComponent::StaticClass()).Component().Build();
  return c;
}

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) {}

TDataModule::~TDataModule() {
  // Marks the subtree csDestroying before OnDestroy runs, so the handler sees children already
  // flagged. The TComponent destructor's own call then returns early.
  Destroying();
  if (OnDestroy) OnDestroy(this);
}

void TDataModule::DoCreate() {
  if (OnCreate) OnCreate(this);
}

// Reports, in index order, only the components whose HasParent is false; Root is not used.
void TDataModule::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  (void)Root;
  for (int i = 0; i < ComponentCount(); ++i) {
    TComponent* c = Components(i);
    if (!c->HasParent()) Proc(c);
  }
}
