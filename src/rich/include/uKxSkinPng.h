// TKxSkinPng: a non-visual component without properties or behaviour of its own; it exists to be
// placed on the component palette.
#pragma once

#include "vcl/Classes.h"

class TKxSkinPng : public TComponent {
  KX_CLASS(TKxSkinPng)
 public:
  explicit TKxSkinPng(TComponent* AOwner) : TComponent(AOwner) {}
};

// Registers TKxSkinPng with the streaming system (idempotent).
void RegisterKxSkinPngClasses();
