// The shared persistent objects (glow, text, caption, offset): change events only on a change,
// their Assign rules and their stored form; the colour records and the truncation flags.
#include <gtest/gtest.h>

#include <string>

#include "uKxSkinIntf.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"
#include "win/Windows.h"

namespace {

// A component that stores the shared objects and two enumerations by name.
class TTypesHolder : public TComponent {
  // Only the streaming test uses this holder: it gives ComponentToText a root component with the
  // caption and offset as nested objects and two enumerations beside them.
  KX_CLASS(TTypesHolder)
 public:
  explicit TTypesHolder(TComponent* AOwner) : TComponent(AOwner) {}
  TKxCaption* Caption() { return &FCaption; }
  TKxOffset* Offset() { return &FOffset; }
  TKxCorners Corners() const { return FCorners; }
  void SetCorners(TKxCorners v) { FCorners = v; }
  TKxPngFillType FillType() const { return FFillType; }
  void SetFillType(TKxPngFillType v) { FFillType = v; }

 private:
  TKxCaption FCaption;
  TKxOffset FOffset;
  // Starts as all four corners, the same value the Set registration below gives as its default
  // (0xFu); the round-trip test sets two corners so that the value differs from it.
  TKxCorners FCorners{TopLeft, TopRight, BottomLeft, BottomRight};
  TKxPngFillType FFillType = ftNormal;
};

TClass TTypesHolder::StaticClass() {
  using T = TTypesHolder;
  // A function-local static, so every call returns the same class record, and RegisterClass and
  // UnRegisterClass in the streaming test act on the same object.
  static const TClass c =
      TClassBuilder<T>("TTypesHolder", TComponent::StaticClass())
          .Component()
          .Object("Caption", &TKxCaption::StaticClass, &T::Caption)
          .Object("Offset", &TKxOffset::StaticClass, &T::Offset)
          .Set("Corners", &TKxCornerInfo, &T::Corners, &T::SetCorners, 0xFu)
          .Enum("FillType", &TKxPngFillTypeInfo, &T::FillType, &T::SetFillType, ftNormal)
          .Build();
  return c;
}

TEST(SkinTypes, LightRaisesOnChangedOnlyOnAChange) {
  TKxLightClass light;
  EXPECT_EQ(light.BlurRadius(), 1);
  EXPECT_FALSE(light.Active());
  EXPECT_EQ(light.Color(), 16777214);
  int changes = 0;
  light.OnChanged = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &light);
    ++changes;
  };
  // Each value equals the default checked just above, and the setters raise nothing when the value
  // stays the same, so changes stays 0.
  light.SetBlurRadius(1);
  light.SetActive(false);
  light.SetColor(16777214);
  EXPECT_EQ(changes, 0);
  // Three values that differ from the current ones, one event each: changes goes from 0 to 3.
  light.SetBlurRadius(3);
  light.SetActive(true);
  light.SetColor(clRed);
  EXPECT_EQ(changes, 3);
}

TEST(SkinTypes, LightAssignKeepsTheTargetsBlurRadius) {
  TKxLightClass src, dst;
  src.SetActive(true);
  src.SetColor(clBlue);
  src.SetBlurRadius(9);
  dst.SetBlurRadius(4);
  int changes = 0;
  dst.OnChanged = [&](TObject*) { ++changes; };
  // Active and Color are copied through their setters, which gives two events; BlurRadius stays 4
  // instead of taking the source's 9.
  dst.Assign(&src);
  EXPECT_TRUE(dst.Active());
  EXPECT_EQ(dst.Color(), clBlue);
  EXPECT_EQ(dst.BlurRadius(), 4);
  EXPECT_EQ(changes, 2);  // through the setters
  TKxOffset other;
  // A source of an unrelated persistent type throws EConvertError; it is not ignored.
  EXPECT_THROW(dst.Assign(&other), EConvertError);
}

TEST(SkinTypes, TextObjectAndCaption) {
  TKxCaption cap;
  EXPECT_TRUE(cap.Visible());
  EXPECT_EQ(cap.Text(), "");
  int changes = 0;
  cap.OnChanged = [&](TObject*) { ++changes; };
  // Empty text, visible and a zero offset are already the values, so none of these raises.
  cap.SetText("");
  cap.SetVisible(true);
  cap.SetOffsetX(0);
  EXPECT_EQ(changes, 0);
  // Four changed properties give four events, so changes reaches 4.
  cap.SetText("Title");
  cap.SetVisible(false);
  cap.SetOffsetX(4);
  cap.SetOffsetY(-2);
  EXPECT_EQ(changes, 4);
  // The owned font's own changes reach the caption; setting the font raises once.
  cap.Font()->SetSize(20);
  EXPECT_EQ(changes, 5);
  TFont f;
  f.SetName("Verdana");
  f.SetSize(11);
  cap.SetFont(&f);
  EXPECT_EQ(changes, 6);
  EXPECT_EQ(cap.Font()->Name(), "Verdana");
  // Setting Light assigns into the owned object.
  TKxLightClass glow;
  glow.SetActive(true);
  cap.SetLight(&glow);
  EXPECT_NE(cap.Light(), &glow);
  EXPECT_TRUE(cap.Light()->Active());

  // From a plain text object only its part; the font and offsets stay.
  TKxTextObj text;
  text.SetText("Other");
  text.Light()->SetColor(clGreen);
  // Visible also comes from the source: cap was set to false above, and the text object's visible
  // value is still the default true, so cap becomes visible again.
  cap.Assign(&text);
  EXPECT_EQ(cap.Text(), "Other");
  EXPECT_TRUE(cap.Visible());
  EXPECT_EQ(cap.Light()->Color(), clGreen);
  EXPECT_EQ(cap.Font()->Name(), "Verdana");
  EXPECT_EQ(cap.OffsetX(), 4);
  // From a caption the font too (offsets are not part of it).
  TKxCaption other;
  other.Font()->SetName("Arial");
  other.SetOffsetX(99);
  cap.Assign(&other);
  EXPECT_EQ(cap.Font()->Name(), "Arial");
  // OffsetX stays 4 and does not take the other caption's 99.
  EXPECT_EQ(cap.OffsetX(), 4);
  // A text object takes a caption's text part.
  text.Assign(&cap);
  EXPECT_EQ(text.Text(), "");
}

TEST(SkinTypes, OffsetRaisesOnChange) {
  TKxOffset off;
  int changes = 0;
  off.OnChanged = [&](TObject*) { ++changes; };
  // 0 is already the value of X, so no event.
  off.SetX(0);
  EXPECT_EQ(changes, 0);
  off.SetX(3);
  off.SetY(5);
  EXPECT_EQ(changes, 2);
  TKxOffset copy;
  copy.Assign(&off);
  EXPECT_EQ(copy.X(), 3);
  EXPECT_EQ(copy.Y(), 5);
}

TEST(SkinTypes, StoredFormRoundTrips) {
  // Registration lets ReadComponentFromText find the class by its name. UnRegisterClass at the end
  // undoes it.
  RegisterClass(TTypesHolder::StaticClass());
  TTypesHolder a(nullptr);
  a.SetName("Holder");
  a.Caption()->SetText("Hello");
  a.Caption()->Light()->SetActive(true);
  a.Caption()->Light()->SetBlurRadius(3);
  a.Caption()->SetOffsetY(2);
  a.Offset()->SetX(7);
  a.SetCorners(TKxCorners{TopLeft, BottomRight});
  a.SetFillType(ftAutoStretch);
  // Properties of owned objects are written under dotted paths, for example
  // Caption.Light.BlurRadius.
  const std::string text = ComponentToText(&a);
  EXPECT_NE(text.find("Caption.Light.Active = True"), std::string::npos) << text;
  EXPECT_NE(text.find("Caption.Light.BlurRadius = 3"), std::string::npos) << text;
  EXPECT_EQ(text.find("Caption.Light.Color"), std::string::npos) << text;  // default not stored
  // Visible is still at its default of true, so it is not written either.
  EXPECT_EQ(text.find("Caption.Visible"), std::string::npos) << text;
  EXPECT_NE(text.find("Corners = [TopLeft, BottomRight]"), std::string::npos) << text;
  EXPECT_NE(text.find("FillType = ftAutoStretch"), std::string::npos) << text;

  TTypesHolder b(nullptr);
  // b starts with all default values, so each check below passes only if the value was read from
  // the text.
  ReadComponentFromText(text, &b);
  EXPECT_EQ(b.Caption()->Text(), "Hello");
  EXPECT_TRUE(b.Caption()->Light()->Active());
  EXPECT_EQ(b.Caption()->Light()->BlurRadius(), 3);
  EXPECT_EQ(b.Caption()->OffsetY(), 2);
  EXPECT_EQ(b.Offset()->X(), 7);
  EXPECT_EQ(b.Corners(), (TKxCorners{TopLeft, BottomRight}));
  EXPECT_EQ(b.FillType(), ftAutoStretch);
  UnRegisterClass(TTypesHolder::StaticClass());
}

TEST(SkinTypes, ColourRecordsAndFlags) {
  // The value is laid out as A, R, G, B from the high byte down. HiWord gives the low 16 bits
  // (0x2233) and LoWord the high 16 bits (0xAA11).
  TkxColorRec px{0xAA112233u};
  EXPECT_EQ(px.A(), 0xAA);
  EXPECT_EQ(px.R(), 0x11);
  EXPECT_EQ(px.G(), 0x22);
  EXPECT_EQ(px.B(), 0x33);
  EXPECT_EQ(px.HiWord(), 0x2233);
  EXPECT_EQ(px.LoWord(), 0xAA11);
  // SetR replaces only the second byte, so 0xAA112233 becomes 0xAA442233.
  px.SetR(0x44);
  EXPECT_EQ(px.Color, 0xAA442233u);
  // This record has the opposite channel order: R is the low byte, 0x33, and B is the third byte,
  // 0x11.
  TkxColorRecBor col{0x00112233u};
  EXPECT_EQ(col.R(), 0x33);
  EXPECT_EQ(col.B(), 0x11);
  // SetA writes the top byte, so 0x00112233 becomes 0xFF112233.
  col.SetA(0xFF);
  EXPECT_EQ(col.Color, 0xFF112233u);
  // KxEllipsis maps each truncation mode to its DrawText flag; epNone maps to no flag.
  EXPECT_EQ(KxEllipsis[epNone], 0u);
  EXPECT_EQ(KxEllipsis[epPathEllipsis], UINT(DT_PATH_ELLIPSIS));
  EXPECT_EQ(KxEllipsis[epEndEllipsis], UINT(DT_END_ELLIPSIS));
  EXPECT_EQ(KxEllipsis[epWordEllipsis], UINT(DT_WORD_ELLIPSIS));
  EXPECT_EQ(GetEnumName(&TKxSwitchButtonCaptionAlignInfo, sbcaRigth), "sbcaRigth");
  EXPECT_EQ(GetEnumValue(&TKxColorBoxStyleInfo, "kxcbPrettyNames"), int(kxcbPrettyNames));
}

}  // namespace
