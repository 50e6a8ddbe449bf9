/*
 * Keeps the form skin settings of a TKxSkinRes component and mirrors them in
 * <base>Skin/Config.xml. TKxFormSkinRes holds the values. A setter that changes one calls
 * DoChanged, which, outside BeginUpdate/EndUpdate, while unlocked and while the owner is not
 * loading, makes the owner Apply: at design time that saves the file, and at run time it sends
 * MM_SKINRESCHANGED to each live form in the skin helper registry. LoadConfig reads the file under
 * a lock so that reading applies nothing, SaveConfig writes the values back, and Loaded picks
 * between them by UseSkinFile. A hidden link component clears the image border reference when that
 * border is freed.
 */
#include "uKxSkinRes.h"

#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "uKxFormSkinVar.h"
#include "uKxMessages.h"
#include "uKxSkinHelper.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/TypInfo.h"
#include "win/Windows.h"

namespace fs = std::filesystem;

namespace {

// The native path separator, used to join every path this unit builds.
constexpr char kSep = char(fs::path::preferred_separator);
const char* const kDefaultPictureName = "skin_bk_leaf.jpg";

std::string gBaseFolder;  // "" = the executable's folder

// The largest metric (title height, frame width ...) taken from the settings file; bigger or
// negative values in the file are ignored like a missing element.
constexpr int kMaxFileMetric = 4096;

// These name lists drive the Enum properties of the tables below; their order must follow the
// enumeration declarations, so that each value maps to the name at its index.
const TEnumInfo& SkinStyleInfo() {
  static const TEnumInfo info{"TKxSkinStyle", {"ssColor", "ssPicture"}};
  return info;
}
const TEnumInfo& FillStyleInfo() {
  static const TEnumInfo info{"TKxFillStyle", {"mfsBlur", "mfsTile", "mfsStretch", "mfs9Block"}};
  return info;
}
const TEnumInfo& AboutInfo() {
  static const TEnumInfo info{"TKxAboutInfo", {"aiKxSkinComponent"}};
  return info;
}

// An empty name is rejected before touching the file system; the error_code overload turns a
// missing path or an access error into false instead of an exception.
bool IsRegularFile(const std::string& Name) {
  if (Name.empty()) return false;
  std::error_code ec;
  return fs::is_regular_file(fs::path(Name), ec);
}

// Walks the class chain by name, so subclasses of TKxFormLayerBorder also qualify and this unit
// needs no border header. Value must not be nil.
bool IsLayerBorder(const TComponent* Value) {
  for (TClass c = Value->ClassType(); c; c = c->Parent)
    if (c->Name == "TKxFormLayerBorder") return true;
  return false;
}

// The class of the ImageBorder property once the border unit registered it.
TClass LayerBorderClass() {
  // Until a class of that name is registered, the reference property is typed as plain TComponent.
  TClass c = GetClass("TKxFormLayerBorder");
  return c ? c : TComponent::StaticClass();
}

}  // namespace

// ---- Settings folder ----

std::string KxSkinBaseFolder() {
  // Example: a base folder "C:\App" becomes "C:\App\". With no folder set and no Application, the
  // result is "" and the derived paths are relative, such as "Skin\Config.xml".
  std::string base = gBaseFolder;
  if (base.empty() && Application) base = ExtractFilePath(Application->ExeName());
  if (!base.empty() && base.back() != kSep && base.back() != '/') base += kSep;
  return base;
}

void SetKxSkinBaseFolder(const std::string& Folder) { gBaseFolder = Folder; }

std::string KxSkinConfigFileName() { return KxSkinBaseFolder() + "Skin" + kSep + "Config.xml"; }

std::string KxSkinCustomFolder() { return KxSkinBaseFolder() + "Skin" + kSep + "Custom" + kSep; }

std::string KxSkinDefaultPictureFileName() {
  return KxSkinBaseFolder() + "Skin" + kSep + "Default" + kSep + kDefaultPictureName;
}

// Keeps only the text after the last '/' or '\'. Example: "..\..\x\bg.png" gives "bg.png", while
// ".." or "sub\.." gives "", which callers treat as no name.
std::string KxSkinBaseFileName(const std::string& Name) {
  std::size_t p = Name.find_last_of("/\\");
  std::string base = p == std::string::npos ? Name : Name.substr(p + 1);
  if (base == "." || base == "..") return std::string();
  return base;
}

// ---- Image border link ----

// A hidden component that hears when the form settings' image border is freed and clears the
// reference, so settings without an owner component never keep a dangling border.
class TKxFormSkinResBorderLink : public TComponent {
 public:
  explicit TKxFormSkinResBorderLink(TKxFormSkinRes* Settings) : TComponent(nullptr), FSettings(Settings) {}
  // Only the removal of the current border clears the reference; every notification still passes
  // on to the base.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove && AComponent && AComponent == FSettings->FImageBorder)
      FSettings->FImageBorder = nullptr;
    TComponent::Notification(AComponent, Operation);
  }

 private:
  TKxFormSkinRes* FSettings;
};

// ---- TKxFormSkinRes ----

TClass TKxFormSkinRes::StaticClass() {
  using T = TKxFormSkinRes;
  static const TClass c =
      TClassBuilder<T>("TKxFormSkinRes", TPersistent::StaticClass())
          .Persistent()
          .Bool("ActiveGradient", &T::ActiveGradient, &T::SetActiveGradient, true)
          .Bool("DoubleFrame", &T::DoubleFrame, &T::SetDoubleFrame, true)
          .Enum("FillStyle", &FillStyleInfo(), &T::FillStyle, &T::SetFillStyle, mfsBlur)
          .Bool("FlatFrame", &T::FlatFrame, &T::SetFlatFrame, false)
          .Bool("RoundWindow", &T::RoundWindow, &T::SetRoundWindow, true)
          .Reference("ImageBorder", &LayerBorderClass, &T::ImageBorder, &T::SetImageBorder)
          .Int("TitleHeight", &T::TitleHeight, &T::SetTitleHeight, 27)
          .Color("TitlerColor", &T::TitlerColor, &T::SetTitlerColor, 16761926)
          .Color("Color", &T::Color, &T::SetColor, 15920353)
          .Int("FramWidth", &T::FramWidth, &T::SetFramWidth, 2)
          .Int("HitTestWidth", &T::HitTestWidth, &T::SetHitTestWidth, 5)
          .Int("GradientHeight", &T::GradientHeight, &T::SetGradientHeight, 168)
          .Str("CustomPicture", &T::CustomPicture, &T::SetCustomPicture, "")
          .Enum("Style", &SkinStyleInfo(), &T::Style, &T::SetStyle, ssColor)
          .Int("DefaultSkinOrder", &T::DefaultSkinOrder, &T::SetDefaultSkinOrder, 0)
          .Build();
  return c;
}

TKxFormSkinRes::TKxFormSkinRes(TKxSkinRes* AOwner) : FOwner(AOwner) {}

TKxFormSkinRes::~TKxFormSkinRes() = default;

TPersistent* TKxFormSkinRes::GetOwner() const { return FOwner; }

// A self-assignment returns before BeginUpdate; otherwise the update bracket collapses all setter
// changes into one DoChanged at EndUpdate.
void TKxFormSkinRes::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TKxFormSkinRes*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  if (src == this) return;
  BeginUpdate();
  SetActiveGradient(src->FActiveGradient);
  SetDoubleFrame(src->FDoubleFrame);
  SetFillStyle(src->FFillStyle);
  SetFlatFrame(src->FFlatFrame);
  SetRoundWindow(src->FRoundWindow);
  // The copy registers its own free notification for the border, so each settings object clears
  // its reference on its own.
  SetImageBorder(src->FImageBorder);
  SetTitleHeight(src->FTitleHeight);
  SetTitlerColor(src->FTitlerColor);
  SetColor(src->FColor);
  SetFramWidth(src->FFramWidth);
  SetHitTestWidth(src->FHitTestWidth);
  SetGradientHeight(src->FGradientHeight);
  SetCustomPicture(src->FCustomPicture);
  SetCustomPictureName(src->FCustomPictureName);
  SetStyle(src->FStyle);
  SetDefaultSkinOrder(src->FDefaultSkinOrder);
  EndUpdate();
}

void TKxFormSkinRes::SetCustomPicture(const TKxResID& Value) {
  if (Value == FCustomPicture) return;
  FCustomPicture = Value;
  PictureChanged();
}

// Picture changes take the same path as any other change.
void TKxFormSkinRes::PictureChanged() { DoChanged(); }

void TKxFormSkinRes::SetHitTestWidth(int Value) {
  if (Value == FHitTestWidth) return;
  FHitTestWidth = Value;
  DoChanged();
}

void TKxFormSkinRes::SetTitleHeight(int Value) {
  if (Value == FTitleHeight) return;
  FTitleHeight = Value;
  DoChanged();
}

void TKxFormSkinRes::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  DoChanged();
}

void TKxFormSkinRes::SetTitlerColor(TColor Value) {
  if (Value == FTitlerColor) return;
  FTitlerColor = Value;
  DoChanged();
}

void TKxFormSkinRes::SetStyle(TKxSkinStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  DoChanged();
}

// A negative frame width is ignored silently and the old width stays.
void TKxFormSkinRes::SetFramWidth(int Value) {
  if (Value < 0 || Value == FFramWidth) return;
  FFramWidth = Value;
  DoChanged();
}

void TKxFormSkinRes::SetDefaultSkinOrder(int Value) {
  if (Value == FDefaultSkinOrder) return;
  FDefaultSkinOrder = Value;
  DoChanged();
}

void TKxFormSkinRes::SetGradientHeight(int Value) {
  if (Value == FGradientHeight) return;
  FGradientHeight = Value;
  DoChanged();
}

// A component outside the TKxFormLayerBorder class chain is refused silently. The link stops
// watching the old border before the switch; it is created for the first border, reused afterwards
// and owned by these settings.
void TKxFormSkinRes::SetImageBorder(TComponent* Value) {
  if (Value == FImageBorder) return;
  if (Value && !IsLayerBorder(Value)) return;
  if (FImageBorder && FBorderLink) FBorderLink->RemoveFreeNotification(FImageBorder);
  FImageBorder = Value;
  if (Value) {
    if (!FBorderLink) FBorderLink = std::make_unique<TKxFormSkinResBorderLink>(this);
    FBorderLink->FreeNotification(Value);
  }
}

// An EndUpdate without a matching BeginUpdate does nothing. Nested brackets fire DoChanged only
// when the outermost one closes, whether or not any value changed.
void TKxFormSkinRes::EndUpdate() {
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) DoChanged();
}

void TKxFormSkinRes::DoChanged() {
  // Inside an update or while locked, the change is skipped here rather than queued.
  if (FUpdateCount > 0 || FLocked) return;
  // While the owner is being read from a stream its Loaded takes care of the file and the forms.
  if (FOwner && !FOwner->ComponentState().Contains(csLoading)) FOwner->Apply();
  if (OnChanged) OnChanged(this);
}

// ---- TKxSkinRes ----

TClass TKxSkinRes::StaticClass() {
  using T = TKxSkinRes;
  // About is never stored; Form is streamed as a sub-object into the settings this component owns.
  static const TClass c = TClassBuilder<T>("TKxSkinRes", TComponent::StaticClass())
                              .Component()
                              .Enum("About", &AboutInfo(), &T::About, &T::SetAbout)
                              .NeverStored()
                              .Object("Form", &TKxFormSkinRes::StaticClass, &T::Form)
                              .Bool("UseSkinFile", &T::UseSkinFile, &T::SetUseSkinFile, true)
                              .Build();
  return c;
}

TKxSkinRes::TKxSkinRes(TComponent* AOwner)
    : TComponent(AOwner), FXml(std::make_unique<pugi::xml_document>()), FXmlFileName(KxSkinConfigFileName()) {
  // The settings must exist before LoadConfig, which writes into them; they are owned by this
  // component and deleted in its destructor.
  FForm = new TKxFormSkinRes(this);
  LoadConfig();
}

TKxSkinRes::~TKxSkinRes() {
  delete FForm;
  FForm = nullptr;
}

// After streaming, UseSkinFile decides which side wins: true reloads the file over the streamed
// values, and false writes the streamed values to the file.
void TKxSkinRes::Loaded() {
  TComponent::Loaded();
  if (FUseSkinFile)
    LoadConfig();
  else
    SaveConfig();
}

// Values are copied into the owned settings; nil is ignored, and the settings object itself is
// never replaced.
void TKxSkinRes::SetForm(TKxFormSkinRes* Value) {
  if (Value) FForm->Assign(Value);
}

// Does nothing at design time. The values are reset inside one update, and gHSB is reset before
// EndUpdate, so the single Apply this triggers already sees the reset gHSB.
void TKxSkinRes::ApplyDefault() {
  if (ComponentState().Contains(csDesigning)) return;
  // Nothing below raises; the update ends (and applies) once.
  FForm->BeginUpdate();
  FForm->SetStyle(ssColor);
  FForm->SetDefaultSkinOrder(0);
  FForm->SetCustomPicture(std::string());
  FForm->SetCustomPictureName(std::string());
  FForm->SetHitTestWidth(5);
  FForm->SetTitleHeight(27);
  FForm->SetGradientHeight(168);
  FForm->SetTitlerColor(16761926);
  FForm->SetColor(15920353);
  FForm->SetFramWidth(2);
  gHSB = THSBRec{};
  FForm->EndUpdate();
}

void TKxSkinRes::Apply() {
  if (ComponentState().Contains(csDesigning)) {
    SaveConfig();
    return;
  }
  // Pending messages may destroy forms (and unregister them) between two steps, so the registry's
  // current count is read at every step.
  TKxFormSkinHelper* helper = TKxFormSkinHelperObj();
  // Example: with 5 forms, i starts at 4. If handling messages drops the count to 2, the next
  // index is min(4, 2) - 1 = 1, so it never points past the end.
  for (int i = helper->Count() - 1; i >= 0; i = std::min(i, helper->Count()) - 1) {
    if (Application) Application->ProcessMessages();
    PFormSkinHelperData rec = helper->Items(i);
    // Empty entries and forms already being destroyed are skipped, not removed.
    if (!rec || !rec->Form) continue;
    TCustomForm* form = rec->Form;
    if (form->ComponentState().Contains(csDestroying)) continue;
    // SendMessage waits until the form has handled the message before the next form is visited.
    SendMessage(form->Handle(), MM_SKINRESCHANGED, 0, 0);
  }
}

namespace {

// Reads the integer text of Parent's child Name; false when the element is missing or its text is
// no integer.
bool ReadInt(const pugi::xml_node& Parent, const char* Name, int& Value) {
  // Example: the text " 30 " is trimmed and gives 30; "abc" or an empty element gives false.
  pugi::xml_node n = Parent.child(Name);
  if (!n) return false;
  return TryStrToInt(Trim(n.text().get()), Value);
}

// Example: 5000 or -1 is refused, so the setter is not called and the current metric stays.
bool ReadMetric(const pugi::xml_node& Parent, const char* Name, int& Value) {
  int v = 0;
  if (!ReadInt(Parent, Name, v) || v < 0 || v > kMaxFileMetric) return false;
  Value = v;
  return true;
}

// Restores the form settings' previous lock state, also when reading fails.
class TLockScope {
 public:
  // Locks on entry and unlocks on exit only if it was unlocked before, so a scope opened inside an
  // existing lock keeps that lock.
  explicit TLockScope(TKxFormSkinRes* Form) : FForm(Form), FWasLocked(Form->Locked()) { FForm->Lock(); }
  ~TLockScope() {
    if (!FWasLocked) FForm->UnLock();
  }
  TLockScope(const TLockScope&) = delete;
  TLockScope& operator=(const TLockScope&) = delete;

 private:
  TKxFormSkinRes* FForm;
  bool FWasLocked;
};

}  // namespace

void TKxSkinRes::LoadConfig() {
  // The picture folders sit beside the settings file: <base>Skin/Custom/ and <base>Skin/Default/.
  const std::string skinFolder = ExtractFilePath(FXmlFileName);
  // Example: with the file at "C:\App\Skin\Config.xml" this is
  // "C:\App\Skin\Default\skin_bk_leaf.jpg".
  const std::string defaultPicture = skinFolder + "Default" + kSep + kDefaultPictureName;
  // Sets the name before the path. When the default picture file is missing it does nothing and
  // the current picture stays.
  auto takeDefaultPicture = [&] {
    if (!IsRegularFile(defaultPicture)) return;
    FForm->SetCustomPictureName(kDefaultPictureName);
    FForm->SetCustomPicture(defaultPicture);
  };

  // Without a settings file only the default picture is taken, inside an update, so at most one
  // Apply follows.
  if (!IsRegularFile(FXmlFileName)) {
    FForm->BeginUpdate();
    takeDefaultPicture();
    FForm->EndUpdate();
    return;
  }

  FXml->reset();
  if (!FXml->load_file(FXmlFileName.c_str())) return;  // unreadable or malformed: settings stay
  // document_element is the root whatever its name, so only the Config/Custom/Form path below it
  // is checked; a file without that path leaves every setting as it is.
  pugi::xml_node form = FXml->document_element().child("Config").child("Custom").child("Form");
  if (!form) return;

  // While locked, DoChanged returns at once, so none of the setters below applies or raises
  // OnChanged.
  TLockScope lock(FForm);
  int v = 0;
  // Only the two known style values are accepted; anything else keeps the current style.
  if (ReadInt(form, "Style", v) && (v == ssColor || v == ssPicture)) FForm->SetStyle(TKxSkinStyle(v));
  if (ReadInt(form, "DefaultSkinOrder", v)) FForm->SetDefaultSkinOrder(v);

  // FormBg names a file inside Skin/Custom/: only its last component counts, so the name cannot
  // reach outside that folder.
  const std::string bg = KxSkinBaseFileName(form.child("FormBg").text().get());
  const std::string bgFile = skinFolder + "Custom" + kSep + bg;
  // Example: FormBg "bg.png" uses "<base>Skin\Custom\bg.png" only if that file exists; an empty or
  // missing name falls back to the default picture.
  if (!bg.empty() && IsRegularFile(bgFile)) {
    FForm->SetCustomPictureName(bg);
    FForm->SetCustomPicture(bgFile);
  } else {
    takeDefaultPicture();
  }

  if (ReadMetric(form, "GradientHeight", v)) FForm->SetGradientHeight(v);
  if (ReadMetric(form, "HitTestWidth", v)) FForm->SetHitTestWidth(v);
  if (ReadMetric(form, "TitleHeight", v)) FForm->SetTitleHeight(v);
  // Colours and the order are not range-checked: any integer the text holds is taken.
  if (ReadInt(form, "TitlerColor", v)) FForm->SetTitlerColor(v);
  if (ReadInt(form, "Color", v)) FForm->SetColor(v);
  if (ReadMetric(form, "FramWidth", v)) FForm->SetFramWidth(v);
  // gHSB is written directly and raises no change.
  if (ReadInt(form, "HSB_H", v)) gHSB.H = v;
  if (ReadInt(form, "HSB_S", v)) gHSB.S = v;
  if (ReadInt(form, "HSB_B", v)) gHSB.B = v;
}

void TKxSkinRes::SaveConfig() {
  // Shared by all instances of the component.
  static bool warned = false;  // the design-time warning shows once per process
  bool saved = false;
  try {
    FXml->reset();
    pugi::xml_node decl = FXml->append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node form =
        FXml->append_child("KxSkinRes").append_child("Config").append_child("Custom").append_child("Form");
    // Each value becomes the text of its own child of Form, the layout LoadConfig reads back.
    auto add = [&](const char* Name, const std::string& Text) { form.append_child(Name).text().set(Text.c_str()); };
    add("Style", IntToStr(int(FForm->Style())));
    // Only the picture's file name is written. LoadConfig looks for it in Skin/Custom/ and
    // otherwise takes the default picture, so a saved default name still resolves.
    add("FormBg", FForm->CustomPictureName());
    add("DefaultSkinOrder", IntToStr(FForm->DefaultSkinOrder()));
    add("HitTestWidth", IntToStr(FForm->HitTestWidth()));
    add("GradientHeight", IntToStr(FForm->GradientHeight()));
    add("TitleHeight", IntToStr(FForm->TitleHeight()));
    add("TitlerColor", IntToStr(FForm->TitlerColor()));
    add("Color", IntToStr(FForm->Color()));
    add("FramWidth", IntToStr(FForm->FramWidth()));
    add("HSB_H", IntToStr(gHSB.H));
    add("HSB_S", IntToStr(gHSB.S));
    add("HSB_B", IntToStr(gHSB.B));

    const fs::path file(FXmlFileName);
    std::error_code ec;
    // Creating the folder first lets a save succeed when the Skin folder does not exist yet. A
    // failure here is not reported itself; it shows up as a failing save_file.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    saved = FXml->save_file(FXmlFileName.c_str(), "  ", pugi::format_default, pugi::encoding_utf8);
  } catch (const std::exception&) {
    saved = false;
  }
  // The warning appears only at design time, only after a failure, at most once per process, and
  // only when an Application exists.
  if (saved || !ComponentState().Contains(csDesigning) || warned || !Application) return;
  warned = true;
  Application->MessageBox(
      "The skin settings could not be saved to \"" + FXmlFileName +
          "\". Keep the project on a disk partition other than the system partition, or run the "
          "development environment as an administrator.",
      "Information", MB_OK | MB_ICONWARNING);
}
