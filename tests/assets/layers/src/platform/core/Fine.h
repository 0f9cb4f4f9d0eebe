#pragma once
#include <SDL.h>
#include <btBulletDynamicsCommon.h>
#ifdef __EMSCRIPTEN__
#endif
