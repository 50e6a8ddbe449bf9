/*
 * Keeps an ordered list of items in a collection and reports changes through Notify and the
 * virtual Update. An item joins or leaves only through SetCollection, which calls InsertItem or
 * RemoveItem. Those keep FItems and the item's FCollection in step, stamp each new item with an ID
 * from FNextID, and call Changed. FUpdateCount batches changes: while it is above zero, the
 * collection's and the items' Changed do nothing, and the outermost EndUpdate sends a single
 * Update(nullptr). Deleting an item is enough to remove it, because its destructor detaches it.
 */
#include <algorithm>

#include "vcl/Classes.h"
#include "vcl/TypInfo.h"

TClass TCollectionItem::StaticClass() {
  static const TClass c = TClassBuilder<TCollectionItem>("TCollectionItem", TPersistent::StaticClass()).Item().Build();
  return c;
}

// Joins Collection through SetCollection, so InsertItem assigns the ID and sends cnAdded; a null
// collection leaves the item free.
TCollectionItem::TCollectionItem(TCollection* Collection) { SetCollection(Collection); }

// Leaving the collection on destruction is what removes a deleted item from FItems.
TCollectionItem::~TCollectionItem() { SetCollection(nullptr); }

// Equal values return at once. Otherwise the item leaves its old collection (cnExtracting) before
// joining the new one (cnAdded); both calls set FCollection.
void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

// Linear search; -1 for a free item.
int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& v = FCollection->FItems;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : int(it - v.begin());
}

// A free item or an unchanged index does nothing. MoveItem throws EListError for a target outside
// 0..Count-1, and a successful move counts as a change to all items.
void TCollectionItem::SetIndex(int Value) {
  int cur = Index();
  if (cur < 0 || cur == Value) return;
  FCollection->MoveItem(cur, Value);
  Changed(true);
}

std::string TCollectionItem::GetDisplayName() const { return ClassName(); }

void TCollectionItem::SetDisplayName(const std::string&) { Changed(false); }

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

// The collection's path plus the index in brackets: a collection path X.Columns and index 2 give
// X.Columns[2].
std::string TCollectionItem::GetNamePath() const {
  if (!FCollection) return ClassName();
  return FCollection->GetNamePath() + "[" + std::to_string(Index()) + "]";
}

void TCollectionItem::Changed(bool AllItems) {
  // Dropped while the collection is updating. AllItems sends Update(nullptr); otherwise
  // Update(this), so only this item is refreshed.
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

// ---------------------------------------------------------------------------------------------

TClass TCollection::StaticClass() {
  static const TClass c = TClassBuilder<TCollection>("TCollection", TPersistent::StaticClass()).Build();
  return c;
}

TClass TOwnedCollection::StaticClass() {
  static const TClass c = TClassBuilder<TOwnedCollection>("TOwnedCollection", TCollection::StaticClass()).Build();
  return c;
}

// A null item class falls back to TCollectionItem.
TCollection::TCollection(TClass ItemClass) : FItemClass(ItemClass ? ItemClass : TCollectionItem::StaticClass()) {}

// Each delete runs the item destructor, which removes the item from FItems, so the loop shrinks
// the list to empty.
TCollection::~TCollection() {
  FUpdateCount = 1;  // no notices while dying
  while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Add() {
  TClass c = FItemClass;
  // The item class needs a CreateItem factory and must derive from TCollectionItem; otherwise
  // EInvalidOperation is thrown.
  if (!c->CreateItem || !c->InheritsFrom(TCollectionItem::StaticClass()))
    throw EInvalidOperation("Cannot create items of class " + c->Name);
  // Created outside the collection, then inserted, so Notify sees a complete item.
  TCollectionItem* item = c->CreateItem(nullptr);
  // If joining throws, the new item is deleted and the exception passes on, so no item is left
  // without a collection.
  try {
    item->SetCollection(this);
  } catch (...) {
    delete item;
    throw;
  }
  return item;
}

TCollectionItem* TCollection::Insert(int Index) {
  // Index may equal Count, which appends. Otherwise the item is added at the end and then moved:
  // with Count 3, Insert(1) adds at 3 and moves it to 1, shifting the old items 1 and 2 up by one.
  if (Index < 0 || Index > Count()) throw EListError(Format("List index out of bounds (%d)", Index));
  TCollectionItem* item = Add();
  item->SetIndex(Index);
  return item;
}

void TCollection::Delete(int Index) {
  // Items validates the index. cnDeleting is sent first; the delete then detaches the item, which
  // sends cnExtracting and Changed.
  TCollectionItem* item = Items(Index);
  Notify(item, cnDeleting);
  delete item;
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  // The update bracket turns the per-item Changed calls into one Update(nullptr) at the end, and
  // EndUpdate also runs when a delete throws.
  BeginUpdate();
  try {
    while (!FItems.empty()) delete FItems.back();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", Index));
  return FItems[std::size_t(Index)];
}

void TCollection::SetItems(int Index, TCollectionItem* Value) { Items(Index)->Assign(Value); }

// IDs come from FNextID, which only grows, so an ID stays unique within the collection even after
// deletes. Returns null when no item has the ID.
TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* i : FItems)
    if (i->FID == ID) return i;
  return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  // An unbalanced EndUpdate is ignored rather than letting the count go below zero.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

// New items always go to the end. The ID and back pointer are set before Notify, so handlers see a
// complete member.
void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  Item->FID = FNextID++;
  Notify(Item, cnAdded);
  Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  // cnExtracting is sent while the item is still in FItems.
  Notify(Item, cnExtracting);
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it != FItems.end()) FItems.erase(it);
  Item->FCollection = nullptr;
  Changed();
}

void TCollection::MoveItem(int CurIndex, int NewIndex) {
  // Only NewIndex is checked here; CurIndex comes from Index() of a member item.
  if (NewIndex < 0 || NewIndex >= Count()) throw EListError(Format("List index out of bounds (%d)", NewIndex));
  TCollectionItem* item = FItems[std::size_t(CurIndex)];
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, item);
}

// A source that is not a collection falls back to TPersistent::Assign and its AssignTo dispatch.
// Self-assignment returns early, since Clear would otherwise delete the source's own items.
void TCollection::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TCollection*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  if (src == this) return;
  BeginUpdate();
  try {
    Clear();
    // Each source item is copied into a new item of this collection's item class, all inside one
    // update bracket.
    for (TCollectionItem* i : src->FItems) Add()->Assign(i);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// Looks for the owner's published class-kind property that holds this collection and returns its
// name; empty when there is no owner or no such property.
std::string TCollection::PropName() const {
  TPersistent* owner = GetOwner();
  if (!owner) return std::string();
  for (const TPropInfo* p : GetPropList(owner->ClassType()))
    if (p->Kind == tkClass && p->GetObj(owner) == this) return p->Name;
  return std::string();
}

// Builds owner path, dot, property name. If any part is missing, the class name is used alone.
std::string TCollection::GetNamePath() const {
  TPersistent* owner = GetOwner();
  if (!owner) return ClassName();
  std::string s = owner->GetNamePath();
  if (s.empty()) return ClassName();
  std::string p = PropName();
  if (p.empty()) return ClassName();
  return s + "." + p;
}
