# Runs CheckLayers.cmake over a small tree with known breaches and checks that it fails, names
# each breach and nothing else:  cmake -DCHECK=<CheckLayers.cmake> -DROOT=<tree> -P CheckLayersTest.cmake
execute_process(COMMAND "${CMAKE_COMMAND}" -DROOT=${ROOT} -P "${CHECK}"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(APPEND out "${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "The check passed a tree with breaches:\n${out}")
endif()
set(expected
  "src/platform/core/Reaches.h: #include <game/economy/Manager.h>"
  "src/platform/core/Reaches.h: #include <../../framework/Extension.h>"
  "src/game/Leaks.cpp: #include <box2d/box2d.h>"
  "src/game/Leaks.cpp: #include <AL/al.h>"
  "tests/LeaksTest.cpp: #include <sndfile.h>"
  "bench/frame.cpp: #include <SDL2/SDL.h>")
set(branches "src/app/Branches.cpp: # if defined(__EMSCRIPTEN__)")
foreach(line IN LISTS expected branches)
  string(FIND "${out}" "${line}:" at)
  if(at LESS 0)
    message(FATAL_ERROR "The check missed \"${line}\":\n${out}")
  endif()
endforeach()
list(LENGTH expected count)
string(REGEX MATCHALL "#include <" named "${out}")
list(LENGTH named named_count)
if(NOT named_count EQUAL count)
  message(FATAL_ERROR "Expected ${count} breaches, the check named ${named_count}:\n${out}")
endif()
string(REGEX MATCHALL "__EMSCRIPTEN__\\)?: " named "${out}")
list(LENGTH named named_count)
if(NOT named_count EQUAL 1)
  message(FATAL_ERROR "Expected one build test outside src/platform/, the check named ${named_count}:\n${out}")
endif()
