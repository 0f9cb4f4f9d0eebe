#include <box2d/box2d.h>
#include <benchmark/benchmark.h>
