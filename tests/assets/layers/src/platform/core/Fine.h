#pragma once
#include <SDL.h>
#include <btBulletDynamicsCommon.h>
