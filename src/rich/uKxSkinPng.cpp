// TKxSkinPng.
#include "uKxSkinPng.h"

#include "vcl/TypInfo.h"

// Registers TKxSkinPng as a component class under TComponent, with no properties of its own.
TClass TKxSkinPng::StaticClass() {
  static const TClass c = TClassBuilder<TKxSkinPng>("TKxSkinPng", TComponent::StaticClass()).Component().Build();
  return c;
}

void RegisterKxSkinPngClasses() { RegisterClasses({TKxSkinPng::StaticClass()}); }
