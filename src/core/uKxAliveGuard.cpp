// The alive guard's shared flag.
#include "uKxAliveGuard.h"

void TKxAliveGuard::Release(TFlag* Flag) {
  if (Flag && --Flag->Refs == 0) delete Flag;
}
