#include "platform/core/Fine.h"
#include <box2d/box2d.h>
  #  include <AL/al.h>
