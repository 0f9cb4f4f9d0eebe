#pragma once
#include "platform/core/Fine.h"
#include "game/economy/Manager.h"
#include "../../framework/Extension.h"
