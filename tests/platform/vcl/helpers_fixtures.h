// Small registered classes that exercise every property kind of the streaming system.
#pragma once

#include <string>
#include <vector>

#include "vcl/Classes.h"
#include "vcl/Graphics.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

// Enumerator order must match the name list in TTestShapeInfo, and likewise for TTestFlag and
// TTestFlagInfo.
enum TTestShape { tsCircle, tsSquare, tsTriangle };
enum TTestFlag { tfBold, tfItalic, tfUnderline };
using TTestFlags = TSet<TTestFlag>;
// Defined in helpers_fixtures.cpp and referenced by the Enum and Set property descriptions.
extern const TEnumInfo TTestShapeInfo;
extern const TEnumInfo TTestFlagInfo;

class TTestFont : public TPersistent {
  KX_CLASS(TTestFont)
 public:
  TTestFont() = default;
  const std::string& Name() const { return FName; }
  // Every font setter ends with Changed, which calls OnChange only when a handler is assigned.
  void SetName(const std::string& v) { FName = v; Changed(); }
  int Size() const { return FSize; }
  void SetSize(int v) { FSize = v; Changed(); }
  TTestFlags Style() const { return FStyle; }
  void SetStyle(TTestFlags v) { FStyle = v; Changed(); }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; Changed(); }
  void Assign(TPersistent* Source) override;
  TNotifyEvent OnChange;

 private:
  void Changed() { if (OnChange) OnChange(this); }
  std::string FName = "Tahoma";
  int FSize = 8;
  TTestFlags FStyle;
  TColor FColor = clWindowText;
};

// Binary payload laid out as width, height (32-bit little-endian) and width*height 4-byte pixels.
class TTestPicture : public TPersistent {
  KX_CLASS(TTestPicture)
 public:
  // Public fields read and written directly by the binary property; after a successful read,
  // Pixels holds exactly Width*Height entries.
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
  void DefineProperties(TFiler& Filer) override;
};

class TTestItem : public TCollectionItem {
  KX_CLASS(TTestItem)
 public:
  explicit TTestItem(TCollection* c) : TCollectionItem(c) {}
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& v) { FCaption = v; Changed(false); }
  int Width() const { return FWidth; }
  void SetWidth(int v) { FWidth = v; Changed(false); }
  TTestPicture* Picture() { return &FPicture; }
  // An empty caption falls back to the base display name.
  std::string GetDisplayName() const override { return FCaption.empty() ? TCollectionItem::GetDisplayName() : FCaption; }
  void Assign(TPersistent* Source) override;

 private:
  std::string FCaption;
  int FWidth = 50;
  // Held by value, so the pointer from Picture() stays valid for the item's lifetime and is never
  // owned by the caller.
  TTestPicture FPicture;
};

class TTestComponent : public TComponent {
  KX_CLASS(TTestComponent)
 public:
  explicit TTestComponent(TComponent* AOwner);
  ~TTestComponent() override;

  const std::string& Caption() const { return FCaption; }
  // Unlike the font, component setters store the value and notify no one.
  void SetCaption(const std::string& v) { FCaption = v; }
  int Count() const { return FCount; }
  void SetCount(int v) { FCount = v; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  TTestShape Shape() const { return FShape; }
  void SetShape(TTestShape v) { FShape = v; }
  TTestFlags Flags() const { return FFlags; }
  void SetFlags(TTestFlags v) { FFlags = v; }
  double Ratio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; }
  std::int64_t Big() const { return FBig; }
  void SetBig(std::int64_t v) { FBig = v; }
  // Refuses negative values, as a setter that validates its input.
  int Limit() const { return FLimit; }
  void SetLimit(int v);
  TTestFont* Font() { return &FFont; }
  TOwnedCollection* Items() { return &FItems; }
  TStringList* Lines() { return &FLines; }
  TTestPicture* Picture() { return &FPicture; }
  // Non-owning pointer, cleared in Notification when the buddy is removed.
  TTestComponent* Buddy() const { return FBuddy; }
  void SetBuddy(TTestComponent* v);

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  // Only records the value passed in, without calling the base class, so tests can see what the
  // reader passed as parent.
  void SetParentComponent(TComponent* Value) override { FParentSeen = Value; }

  // Written by Loaded and read by tests after streaming.
  int LoadedCalls = 0;
  bool WasLoadingWhenLoaded = false;
  bool WasReadingWhenLoaded = false;
  TComponent* FParentSeen = nullptr;
  std::vector<std::string>* Log = nullptr;  // receives "destroy <Name>"

 private:
  std::string FCaption;
  int FCount = 0;
  bool FEnabled = true;
  TTestShape FShape = tsCircle;
  TTestFlags FFlags;
  double FRatio = 0;
  TColor FColor = clBtnFace;
  std::int64_t FBig = 0;
  int FLimit = 0;
  TTestFont FFont;
  // Initialized in the constructor with this component as owner and TTestItem as its item class.
  TOwnedCollection FItems;
  TStringList FLines;
  TTestPicture FPicture;
  TTestComponent* FBuddy = nullptr;
};

class TTestModule : public TDataModule {
  KX_CLASS(TTestModule)
 public:
  // Adds no properties; its class description exists only so it can be registered and streamed by
  // name.
  explicit TTestModule(TComponent* AOwner) : TDataModule(AOwner) {}
};

// Registers the fixture classes (idempotent).
void RegisterTestClasses();
