// The skin data module and its start-up creation from the embedded default form.
#include "uKxSkinResDM.h"

#include <cstdio>

#include "vcl/Streaming.h"
#include "vcl/TypInfo.h"

// Defined in the file generated from resources/KxSkinResDM.txt at build time.
extern const char kKxSkinResDMText[];
extern const unsigned long kKxSkinResDMTextSize;

TKxSkinResDM* KxSkinResDM = nullptr;

std::string_view KxSkinResDMDefaultFormText() { return std::string_view(kKxSkinResDMText, kKxSkinResDMTextSize); }

TClass TKxSkinSvgImageList::StaticClass() {
  static const TClass c =
      TClassBuilder<TKxSkinSvgImageList>("TKxSkinSvgImageList", TComponent::StaticClass()).Component().Build();
  return c;
}

TClass TKxSkinResDM::StaticClass() {
  static const TClass c = TClassBuilder<TKxSkinResDM>("TKxSkinResDM", TDataModule::StaticClass()).Component().Build();
  return c;
}

TKxSkinResDM::TKxSkinResDM(TComponent* AOwner) : TDataModule(AOwner) {
  FKxSkinImageListMain = new TKxSkinImageList(this);
  FKxSkinImageListMain->SetName("KxSkinImageListMain");
  FKxSkinImageListSvg = new TKxSkinSvgImageList(this);
  FKxSkinImageListSvg->SetName("KxSkinImageListSvg");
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
  RegisterClasses({TKxSkinSvgImageList::StaticClass(), TKxSkinResDM::StaticClass()});
}

TKxSkinResDM* TKxSkinResDM::CreateDefault(TComponent* AOwner) {
  RegisterKxSkinResDMClasses();
  TKxSkinResDM* dm = nullptr;
  std::string_view text = KxSkinResDMDefaultFormText();
  if (!text.empty()) {
    try {
      TComponent* c = CreateComponentFromText(std::string(text), nullptr);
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
