#include <sndfile.h>
#include <gtest/gtest.h>
