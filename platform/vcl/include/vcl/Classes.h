// The object model: TObject with class information, TPersistent, TComponent (ownership, names,
// notifications), TCollection, TStrings/TStringList, streams and TDataModule.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vcl/Sets.h"
#include "vcl/SysUtils.h"

struct TClassInfo;
using TClass = const TClassInfo*;

class TObject;
class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
class TFiler;
class TStream;

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Declares the class-information accessors of a class; place it first in the class body.
// StaticClass() is defined in the class's .cpp with a TClassBuilder (vcl/TypInfo.h).
#define KX_CLASS(Name)                                        \
 public:                                                      \
  static TClass StaticClass();                                \
  TClass ClassType() const override { return StaticClass(); } \
                                                              \
 private:

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  std::string ClassName() const;
  bool InheritsFrom(TClass Class) const;
  void Free() { delete this; }
};

class TPersistent : public TObject {
  KX_CLASS(TPersistent)
 public:
  // Copies Source into this object; the base asks Source->AssignTo(this), which raises
  // EConvertError "Cannot assign a TX to a TY" unless a class knows the pair.
  virtual void Assign(TPersistent* Source);
  virtual void AssignTo(TPersistent* Dest);
  virtual TPersistent* GetOwner() const { return nullptr; }
  virtual std::string GetNamePath() const;
  // Extra stored properties beyond the published ones (binary data, lists); see TFiler.
  virtual void DefineProperties(TFiler& Filer);

 protected:
  void AssignError(TPersistent* Source);
};

enum TComponentStateFlag {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
using TComponentState = TSet<TComponentStateFlag>;

enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
  KX_CLASS(TComponent)
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return int(FComponents.size()); }
  TComponent* Components(int Index) const;
  int ComponentIndex() const;
  void SetComponentIndex(int Value);
  TComponent* FindComponent(const std::string& AName) const;  // case-insensitive; "" gives nullptr

  const std::string& Name() const { return FName; }
  virtual void SetName(const std::string& NewName);
  std::intptr_t Tag() const { return FTag; }
  void SetTag(std::intptr_t Value) { FTag = Value; }
  TComponentState ComponentState() const { return FComponentState; }
  // Design position of a non-visual component, stored as the Left and Top lines of its block.
  int DesignLeft() const { return FDesignLeft; }
  int DesignTop() const { return FDesignTop; }
  void SetDesignLeft(int v) { FDesignLeft = v; }
  void SetDesignTop(int v) { FDesignTop = v; }

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  void DestroyComponents();  // frees the owned components, last first
  void Destroying();         // marks this and the owned components csDestroying
  // AComponent will receive Notification(this, opRemove) when this component is freed (and the other way round).
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);
  // Sent to the owner (which passes it on to every owned component) when a component is inserted
  // or removed, and to every free-notification partner when a component is freed. Overrides that
  // hold references clear them on opRemove and call the inherited method.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Called once after the component was read from a stream; clears csLoading.
  virtual void Loaded();
  void SetDesigning(bool Value, bool SetChildren = true);

  // Streaming hooks: the components written as child blocks of this one, and the visual parent.
  virtual void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root);
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* /*Value*/) {}

  TPersistent* GetOwner() const override { return FOwner; }
  std::string GetNamePath() const override { return FName; }
  void DefineProperties(TFiler& Filer) override;

 protected:
  virtual void ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName);
  virtual void ValidateInsert(TComponent* /*AComponent*/) {}
  void SetComponentStateFlag(TComponentStateFlag Flag, bool On);

 private:
  friend class TComponentStateAccess;
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveFreeNotifications();

  TComponent* FOwner = nullptr;
  std::string FName;
  std::intptr_t FTag = 0;
  TComponentState FComponentState;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  int FDesignLeft = 0;
  int FDesignTop = 0;
};

// A non-visual root container. The constructor is the resource-free CreateNew; OnCreate is raised by
// DoCreate (the streaming system calls it after creating and reading a module), OnDestroy by the destructor.
class TDataModule : public TComponent {
  KX_CLASS(TDataModule)
 public:
  explicit TDataModule(TComponent* AOwner);
  ~TDataModule() override;
  static TDataModule* CreateNew(TComponent* AOwner) { return new TDataModule(AOwner); }
  virtual void DoCreate();
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
};

// ---------------------------------------------------------------------------------------------
// Collections

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

class TCollectionItem : public TPersistent {
  KX_CLASS(TCollectionItem)
 public:
  explicit TCollectionItem(TCollection* Collection);
  ~TCollectionItem() override;

  TCollection* Collection() const { return FCollection; }
  void SetCollection(TCollection* Value);
  int ID() const { return FID; }
  int Index() const;
  virtual void SetIndex(int Value);  // moves the item; EListError when out of range
  std::string DisplayName() const { return GetDisplayName(); }
  virtual std::string GetDisplayName() const;  // the class name unless overridden
  virtual void SetDisplayName(const std::string& Value);
  TPersistent* GetOwner() const override;
  std::string GetNamePath() const override;  // Owner.Prop[Index]

 protected:
  void Changed(bool AllItems);

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

class TCollection : public TPersistent {
  KX_CLASS(TCollection)
 public:
  explicit TCollection(TClass ItemClass);
  ~TCollection() override;

  TCollectionItem* Add();  // creates an item of ItemClass
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();
  int Count() const { return int(FItems.size()); }
  TCollectionItem* Items(int Index) const;
  void SetItems(int Index, TCollectionItem* Value);  // assigns Value into the item
  TClass ItemClass() const { return FItemClass; }
  TCollectionItem* FindItemID(int ID) const;
  virtual void BeginUpdate();
  virtual void EndUpdate();  // the outermost EndUpdate reports one Update(nullptr)
  int UpdateCount() const { return FUpdateCount; }
  void Assign(TPersistent* Source) override;
  std::string GetNamePath() const override;
  std::string PropName() const;  // the owner's property holding this collection

  // Called with the changed item, or nullptr when all items may have changed; not while updating.
  virtual void Update(TCollectionItem* /*Item*/) {}
  virtual void Notify(TCollectionItem* /*Item*/, TCollectionNotification /*Action*/) {}

 protected:
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);
  void MoveItem(int CurIndex, int NewIndex);

  std::vector<TCollectionItem*> FItems;
  TClass FItemClass;
  int FUpdateCount = 0;
  int FNextID = 0;
};

class TOwnedCollection : public TCollection {
  KX_CLASS(TOwnedCollection)
 public:
  TOwnedCollection(TPersistent* AOwner, TClass ItemClass) : TCollection(ItemClass), FOwner(AOwner) {}
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  TPersistent* FOwner;
};

// ---------------------------------------------------------------------------------------------
// String lists

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
  KX_CLASS(TStrings)
 public:
  TStrings() = default;

  virtual int Count() const = 0;
  virtual std::string Get(int Index) const = 0;
  virtual void Put(int Index, const std::string& S);
  virtual TObject* GetObject(int Index) const;
  virtual void PutObject(int Index, TObject* AObject);
  virtual void Insert(int Index, const std::string& S) = 0;
  void InsertObject(int Index, const std::string& S, TObject* AObject);
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  virtual int Add(const std::string& S);
  virtual int AddObject(const std::string& S, TObject* AObject);
  void Append(const std::string& S) { Add(S); }
  void AddStrings(const TStrings& Strings);
  virtual void Exchange(int Index1, int Index2);
  virtual void Move(int CurIndex, int NewIndex);
  virtual int IndexOf(const std::string& S) const;
  virtual int IndexOfName(const std::string& Name) const;
  int IndexOfObject(TObject* AObject) const;
  bool Equals(const TStrings& Strings) const;

  std::string Strings(int Index) const { return Get(Index); }
  void SetStrings(int Index, const std::string& S) { Put(Index, S); }
  std::string operator[](int Index) const { return Get(Index); }
  TObject* Objects(int Index) const { return GetObject(Index); }
  void SetObjects(int Index, TObject* AObject) { PutObject(Index, AObject); }
  std::string Names(int Index) const;
  std::string ValueFromIndex(int Index) const;
  void SetValueFromIndex(int Index, const std::string& Value);
  std::string Values(const std::string& Name) const;
  void SetValues(const std::string& Name, const std::string& Value);  // "" deletes the entry

  std::string Text() const;  // every line followed by LineBreak
  virtual void SetText(const std::string& Value);  // splits at CR, LF and CR LF
  std::string CommaText() const;
  void SetCommaText(const std::string& Value);
  std::string DelimitedText() const;
  void SetDelimitedText(const std::string& Value);

  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char c) { FDelimiter = c; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char c) { FQuoteChar = c; }
  char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char c) { FNameValueSeparator = c; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool v) { FStrictDelimiter = v; }
  const std::string& LineBreak() const { return FLineBreak; }
  void SetLineBreak(const std::string& v) { FLineBreak = v; }

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  void LoadFromFile(const std::string& FileName);  // UTF-8, a byte-order mark is skipped
  void SaveToFile(const std::string& FileName) const;
  void LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream) const;

  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler& Filer) override;  // "Strings" as a list of strings
  // Comparison used by IndexOf, IndexOfName and sorting; case-insensitive by default.
  virtual int CompareStrings(const std::string& S1, const std::string& S2) const;

 protected:
  virtual void SetUpdateState(bool /*Updating*/) {}
  void Error(const char* Msg, int Data) const;

 private:
  char FDelimiter = ',';
  char FQuoteChar = '"';
  char FNameValueSeparator = '=';
  bool FStrictDelimiter = false;
  std::string FLineBreak = "\n";
  int FUpdateCount = 0;
};

class TStringList : public TStrings {
  KX_CLASS(TStringList)
 public:
  TStringList() = default;
  explicit TStringList(bool OwnsObjects) : FOwnsObjects(OwnsObjects) {}
  ~TStringList() override;

  int Count() const override { return int(FList.size()); }
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  int Add(const std::string& S) override;
  int AddObject(const std::string& S, TObject* AObject) override;
  void Exchange(int Index1, int Index2) override;
  void Move(int CurIndex, int NewIndex) override;
  int IndexOf(const std::string& S) const override;
  // Binary search of a sorted list: true when found; Index is the match (the first one when
  // duplicates are accepted) or the insertion point.
  virtual bool Find(const std::string& S, int& Index) const;
  virtual void Sort();
  void CustomSort(const std::function<int(TStringList* List, int Index1, int Index2)>& Compare);
  void Assign(TPersistent* Source) override;
  int CompareStrings(const std::string& S1, const std::string& S2) const override;

  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  void SetUpdateState(bool Updating) override;
  virtual void Changed();
  virtual void Changing();
  void InsertItem(int Index, const std::string& S, TObject* AObject);

 private:
  struct TStringItem {
    std::string S;
    TObject* Obj = nullptr;
  };
  std::vector<TStringItem> FList;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
  TDuplicates FDuplicates = dupIgnore;
};

// ---------------------------------------------------------------------------------------------
// Streams

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
  KX_CLASS(TStream)
 public:
  // Reads or writes up to Count bytes at Position and returns how many were transferred.
  virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;
  virtual std::int64_t Write(const void* Buffer, std::int64_t Count) = 0;
  virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;
  std::int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t Value) { Seek(Value, soBeginning); }
  virtual std::int64_t Size();
  virtual void SetSize(std::int64_t NewSize) = 0;
  // Exact transfers: EReadError "Stream read error" / EWriteError "Stream write error" when short.
  void ReadBuffer(void* Buffer, std::int64_t Count);
  void WriteBuffer(const void* Buffer, std::int64_t Count);
  // Copies Count bytes from Source's position; Count 0 copies all of Source from its start.
  std::int64_t CopyFrom(TStream& Source, std::int64_t Count);
};

class TMemoryStream : public TStream {
  KX_CLASS(TMemoryStream)
 public:
  TMemoryStream() = default;
  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t Size() override { return std::int64_t(FData.size()); }
  void SetSize(std::int64_t NewSize) override;
  void Clear();
  std::uint8_t* Memory() { return FData.data(); }
  const std::vector<std::uint8_t>& Bytes() const { return FData; }
  void LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream);
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);

 protected:
  std::vector<std::uint8_t> FData;
  std::int64_t FPosition = 0;
};

class TStringStream : public TMemoryStream {
  KX_CLASS(TStringStream)
 public:
  explicit TStringStream(const std::string& AString = std::string());
  std::string DataString() const { return std::string(FData.begin(), FData.end()); }
  void WriteString(const std::string& S) { WriteBuffer(S.data(), std::int64_t(S.size())); }
  std::string ReadString(std::int64_t Count);
};

enum : std::uint16_t {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00
};

// A file on disk; EFOpenError / EFCreateError name the file and the system's reason.
class TFileStream : public TStream {
  KX_CLASS(TFileStream)
 public:
  TFileStream(const std::string& FileName, std::uint16_t Mode);
  ~TFileStream() override;
  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(std::int64_t NewSize) override;
  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
  int FHandle = -1;
};
