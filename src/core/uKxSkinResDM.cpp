// The skin data module and its start-up creation from the embedded default form.
#include "uKxSkinResDM.h"

#include <cstdio>

#include "uKxSkinResManager.h"
#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

// Defined in the file generated from resources/KxSkinResDM.txt at build time.
extern const char kKxSkinResDMText[];
extern const unsigned long kKxSkinResDMTextSize;

TKxSkinResDM* KxSkinResDM = nullptr;

std::string_view KxSkinResDMDefaultFormText() { return std::string_view(kKxSkinResDMText, kKxSkinResDMTextSize); }

namespace {

TClass gSvgImageListClass = nullptr;

const char* const kSvgBlockStart = "object KxSkinImageListSvg: TKxSkinSvgImageList";

// The stored form without its SVG list block (for a module built without the SVG list class).
std::string WithoutSvgBlock(std::string Text) {
  std::string block = ExtractSkinListBlock(Text, kSvgBlockStart);
  if (block.empty()) return Text;
  block.pop_back();  // the newline the extraction adds
  std::size_t at = Text.find(block);
  if (at == std::string::npos) return Text;
  std::size_t len = block.size();
  if (at + len < Text.size() && Text[at + len] == '\n') ++len;
  Text.erase(at, len);
  return Text;
}

}  // namespace

void SetKxSkinSvgImageListClass(TClass Cls) {
  if (Cls == gSvgImageListClass) return;
  gSvgImageListClass = Cls;
  if (Cls) RegisterClass(Cls);
  // A module made before the class arrived has no SVG list: make it again with one.
  if (KxSkinResDM && !KxSkinResDM->KxSkinImageListSvg() && Cls) {
    delete KxSkinResDM;
    KxSkinResDM = TKxSkinResDM::CreateDefault(nullptr);
  }
}

TClass KxSkinSvgImageListClass() { return gSvgImageListClass; }

TClass TKxSkinResDM::StaticClass() {
  static const TClass c = TClassBuilder<TKxSkinResDM>("TKxSkinResDM", TDataModule::StaticClass()).Component().Build();
  return c;
}

TKxSkinResDM::TKxSkinResDM(TComponent* AOwner) : TDataModule(AOwner) {
  FKxSkinImageListMain = new TKxSkinImageList(this);
  FKxSkinImageListMain->SetName("KxSkinImageListMain");
  if (gSvgImageListClass && gSvgImageListClass->CreateComponent) {
    FKxSkinImageListSvg = gSvgImageListClass->CreateComponent(this);
    FKxSkinImageListSvg->SetName("KxSkinImageListSvg");
  }
}

TKxSkinResDM::~TKxSkinResDM() { DestroyComponents(); }

void TKxSkinResDM::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove) {
    if (AComponent == FKxSkinImageListMain) FKxSkinImageListMain = nullptr;
    if (AComponent == FKxSkinImageListSvg) FKxSkinImageListSvg = nullptr;
  }
  TDataModule::Notification(AComponent, Operation);
}

void RegisterKxSkinResDMClasses() {
  RegisterKxSkinImageListClasses();
  RegisterClass(TKxSkinResDM::StaticClass());
  if (gSvgImageListClass) RegisterClass(gSvgImageListClass);
}

TKxSkinResDM* TKxSkinResDM::CreateDefault(TComponent* AOwner) {
  RegisterKxSkinResDMClasses();
  TKxSkinResDM* dm = nullptr;
  std::string_view text = KxSkinResDMDefaultFormText();
  if (!text.empty()) {
    try {
      std::string form(text);
      if (!gSvgImageListClass) form = WithoutSvgBlock(std::move(form));
      TComponent* c = CreateComponentFromText(form, nullptr);
      dm = dynamic_cast<TKxSkinResDM*>(c);
      if (!dm) {
        delete c;
        std::fprintf(stderr, "KxSkinResDM: the default skin form holds no data module\n");
      }
    } catch (const std::exception& e) {
      std::fprintf(stderr, "KxSkinResDM: the default skin could not be read: %s\n", e.what());
    }
  }
  if (!dm) {
    dm = new TKxSkinResDM(nullptr);
    dm->DoCreate();
  }
  dm->SetName("KxSkinResDM");
  if (AOwner) AOwner->InsertComponent(dm);
  return dm;
}

namespace {

// Start-up and shutdown of the unit: the data module exists for the life of the library.
struct TKxSkinResDMUnit {
  TKxSkinResDMUnit() { KxSkinResDM = TKxSkinResDM::CreateDefault(nullptr); }
  ~TKxSkinResDMUnit() {
    delete KxSkinResDM;
    KxSkinResDM = nullptr;
  }
};

TKxSkinResDMUnit gUnit;

}  // namespace
