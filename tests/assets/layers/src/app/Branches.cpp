#include "platform/core/Fine.h"
  # if defined(__EMSCRIPTEN__)
int page = 1;
#endif
// __EMSCRIPTEN__ named in a comment is no branch
