/*
 * Supplies the runtime class descriptions and the out-of-line behaviour of the streaming test
 * fixtures. Each StaticClass builds its TClass on first call in a function-local static and
 * returns that same object afterwards, listing properties with getter, setter and default so the
 * streaming system can read and write them by name. Each Assign copies fields directly when the
 * source has the same type and hands any other source to the base class. TTestPicture streams as
 * one binary "Data" property, TTestComponent follows its Buddy through free notifications, and
 * RegisterTestClasses makes the top-level classes known by name.
 */
#include "helpers_fixtures.h"

#include <cstring>

// Names are listed in enumerator order, so the index of a name is the enum value it stands for,
// e.g. "tsSquare" is 1.
const TEnumInfo TTestShapeInfo{"TTestShape", {"tsCircle", "tsSquare", "tsTriangle"}};
const TEnumInfo TTestFlagInfo{"TTestFlag", {"tfBold", "tfItalic", "tfUnderline"}};

TClass TTestFont::StaticClass() {
  // The defaults given here ("Tahoma", 8, clWindowText) match the field initializers in the
  // header; they must be kept in step when either side changes.
  static const TClass c = TClassBuilder<TTestFont>("TTestFont", TPersistent::StaticClass())
                              .Persistent()
                              .Str("Name", &TTestFont::Name, &TTestFont::SetName, "Tahoma")
                              .Int("Size", &TTestFont::Size, &TTestFont::SetSize, 8)
                              .Set("Style", &TTestFlagInfo, &TTestFont::Style, &TTestFont::SetStyle, 0)
                              .Color("Color", &TTestFont::Color, &TTestFont::SetColor, clWindowText)
                              .Build();
  return c;
}

void TTestFont::Assign(TPersistent* Source) {
  // Fields are copied directly rather than through the setters, so OnChange fires once for the
  // whole copy instead of once per property.
  if (auto* f = dynamic_cast<TTestFont*>(Source)) {
    FName = f->FName;
    FSize = f->FSize;
    FStyle = f->FStyle;
    FColor = f->FColor;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

TClass TTestPicture::StaticClass() {
  static const TClass c = TClassBuilder<TTestPicture>("TTestPicture", TPersistent::StaticClass()).Persistent().Build();
  return c;
}

void TTestPicture::DefineProperties(TFiler& Filer) {
  // The reader expects two 32-bit integers followed by exactly width*height 4-byte pixels, e.g.
  // 2x3 needs a stream of 8 + 24 = 32 bytes. The final argument is computed when DefineProperties
  // runs and is true only when both sides are positive.
  Filer.DefineBinaryProperty(
      "Data",
      [this](TStream& s) {
        std::int32_t w = 0, h = 0;
        s.ReadBuffer(&w, 4);
        s.ReadBuffer(&h, 4);
        std::int64_t bytes = s.Size() - 8;  // w * h stays below 2^62, so the product cannot overflow
        // All checks run before anything is allocated or assigned, so a bad size throws EReadError
        // and leaves Width, Height and Pixels as they were.
        if (w < 0 || h < 0 || bytes % 4 != 0 || std::int64_t(w) * std::int64_t(h) != bytes / 4)
          throw EReadError("Invalid picture data size");
        std::vector<std::uint32_t> px(std::size_t(w) * std::size_t(h));
        // A 0xN or Nx0 picture has nothing to read, so the pixel read is skipped.
        if (!px.empty()) s.ReadBuffer(px.data(), std::int64_t(px.size()) * 4);
        Width = w;
        Height = h;
        Pixels = std::move(px);
      },
      [this](TStream& s) {
        // Writes the same layout the reader checks: width, height, then the pixels in order.
        std::int32_t w = Width, h = Height;
        s.WriteBuffer(&w, 4);
        s.WriteBuffer(&h, 4);
        if (!Pixels.empty()) s.WriteBuffer(Pixels.data(), std::int64_t(Pixels.size()) * 4);
      },
      Width > 0 && Height > 0);
}

TClass TTestItem::StaticClass() {
  // Width's default of 50 matches FWidth; Caption is given no default, and Picture is an object
  // property reached through the getter and described by TTestPicture's own class.
  static const TClass c = TClassBuilder<TTestItem>("TTestItem", TCollectionItem::StaticClass())
                              .Item()
                              .Str("Caption", &TTestItem::Caption, &TTestItem::SetCaption)
                              .Int("Width", &TTestItem::Width, &TTestItem::SetWidth, 50)
                              .Object("Picture", &TTestPicture::StaticClass, &TTestItem::Picture)
                              .Build();
  return c;
}

void TTestItem::Assign(TPersistent* Source) {
  if (auto* i = dynamic_cast<TTestItem*>(Source)) {
    FCaption = i->FCaption;
    FWidth = i->FWidth;
    // FPicture is an embedded member, so its three fields are copied one by one, followed by a
    // single Changed(false).
    FPicture.Width = i->FPicture.Width;
    FPicture.Height = i->FPicture.Height;
    FPicture.Pixels = i->FPicture.Pixels;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

TClass TTestComponent::StaticClass() {
  // Big is the only property given an explicit range, the full 64-bit one; Limit goes through
  // SetLimit, so a negative value is rejected with EConvertError wherever the setter is used.
  static const TClass c =
      TClassBuilder<TTestComponent>("TTestComponent", TComponent::StaticClass())
          .Component()
          .Str("Caption", &TTestComponent::Caption, &TTestComponent::SetCaption)
          .Int("Count", &TTestComponent::Count, &TTestComponent::SetCount, 0)
          .Bool("Enabled", &TTestComponent::Enabled, &TTestComponent::SetEnabled, true)
          .Enum("Shape", &TTestShapeInfo, &TTestComponent::Shape, &TTestComponent::SetShape, tsCircle)
          .Set("Flags", &TTestFlagInfo, &TTestComponent::Flags, &TTestComponent::SetFlags, 0)
          .Float("Ratio", &TTestComponent::Ratio, &TTestComponent::SetRatio)
          .Color("Color", &TTestComponent::Color, &TTestComponent::SetColor, clBtnFace)
          .Int("Big", &TTestComponent::Big, &TTestComponent::SetBig, 0, INT64_MIN, INT64_MAX)
          .Int("Limit", &TTestComponent::Limit, &TTestComponent::SetLimit, 0)
          .Object("Font", &TTestFont::StaticClass, &TTestComponent::Font)
          .Object("Items", &TOwnedCollection::StaticClass, &TTestComponent::Items)
          .Object("Lines", &TStringList::StaticClass, &TTestComponent::Lines)
          .Object("Picture", &TTestPicture::StaticClass, &TTestComponent::Picture)
          .Reference("Buddy", &TTestComponent::StaticClass, &TTestComponent::Buddy, &TTestComponent::SetBuddy)
          .Build();
  return c;
}

TTestComponent::TTestComponent(TComponent* AOwner)
    : TComponent(AOwner), FItems(this, TTestItem::StaticClass()) {}

TTestComponent::~TTestComponent() {
  // Log is optional; when a test sets it, each destruction is recorded by name so the order can be
  // checked.
  if (Log) Log->push_back("destroy " + Name());
}

void TTestComponent::SetLimit(int v) {
  if (v < 0) throw EConvertError("Limit must not be negative");
  FLimit = v;
}

void TTestComponent::SetBuddy(TTestComponent* v) {
  // Returning early on the same value keeps the free notification from being removed and added
  // again.
  if (FBuddy == v) return;
  // The old buddy is unsubscribed before the pointer changes and the new one subscribed after, so
  // Notification only ever has to match the current FBuddy.
  if (FBuddy) FBuddy->RemoveFreeNotification(this);
  FBuddy = v;
  if (FBuddy) FBuddy->FreeNotification(this);
}

void TTestComponent::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Clears the pointer when the buddy is freed, so Buddy() never returns a destroyed component.
  if (Operation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
}

void TTestComponent::Loaded() {
  // Both flags are captured before the base Loaded runs, recording the state on entry; LoadedCalls
  // counts completed calls.
  WasLoadingWhenLoaded = ComponentState().Contains(csLoading);
  WasReadingWhenLoaded = ComponentState().Contains(csReading);
  TComponent::Loaded();
  ++LoadedCalls;
}

TClass TTestModule::StaticClass() {
  static const TClass c =
      TClassBuilder<TTestModule>("TTestModule", TDataModule::StaticClass()).Component().Build();
  return c;
}

void RegisterTestClasses() {
  // The plain TComponent class is registered alongside the two fixture classes.
  RegisterClasses({TTestComponent::StaticClass(), TTestModule::StaticClass(), TComponent::StaticClass()});
}
