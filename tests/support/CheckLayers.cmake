# Checks the layer rule over a source tree:  cmake -DROOT=<tree> -P CheckLayers.cmake
#  - src/platform/ knows nothing of the layers above it: it includes only its own headers;
#  - backend headers (SDL, Bullet, Box2D, OpenAL, sndfile, Ogg Vorbis) appear only under src/platform/;
#  - what differs between the desktop and the browser builds is decided under src/platform/ too:
#    no line outside it tests __EMSCRIPTEN__ (the host reaches the page through platform::Shell).
# The physics benchmarks (bench/physics_*.cpp) compare the layer with the libraries driven
# directly, so they are the one place outside src/platform/ that may include two backends.
# Prints one line per breach and fails when there is any.
if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers.cmake: pass -DROOT=<source tree>")
endif()

set(higher_layers "framework|Orvane|touch_cursor|game|app")
set(backend_headers "SDL[A-Za-z0-9_]*\\.h|SDL2/|box2d/|Box2D/|btBullet[A-Za-z]*\\.h|bullet/|BulletCollision/|BulletDynamics/|LinearMath/|AL/|al\\.h|alc\\.h|alext\\.h|efx\\.h|sndfile\\.hh?|vorbis/|ogg/")
set(include_line "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
set(build_test_line "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif)[ \t(!]+.*__EMSCRIPTEN__")

set(breaches 0)
file(GLOB_RECURSE sources RELATIVE "${ROOT}"
  "${ROOT}/src/*.h" "${ROOT}/src/*.hpp" "${ROOT}/src/*.cpp" "${ROOT}/src/*.in"
  "${ROOT}/tests/*.h" "${ROOT}/tests/*.cpp" "${ROOT}/bench/*.h" "${ROOT}/bench/*.cpp")
foreach(source IN LISTS sources)
  if(source MATCHES "^tests/assets/")
    continue()  # fixtures, among them the breaches this check's own test feeds it
  endif()
  if(NOT source MATCHES "^src/platform/")
    file(STRINGS "${ROOT}/${source}" tests REGEX "${build_test_line}")
    foreach(line IN LISTS tests)
      string(STRIP "${line}" line)
      message("${source}: ${line}: the builds differ only inside src/platform/")
      math(EXPR breaches "${breaches} + 1")
    endforeach()
  endif()
  file(STRINGS "${ROOT}/${source}" lines REGEX "${include_line}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "${include_line}.*" "\\1" header "${line}")
    set(why "")
    if(source MATCHES "^src/platform/")
      if(header MATCHES "^(${higher_layers})/" OR header MATCHES "(^|/)\\.\\./")
        set(why "src/platform/ includes only its own headers, never a layer above it")
      endif()
    elseif(header MATCHES "^(${backend_headers})")
      if(NOT source MATCHES "^bench/physics_[^/]*\\.cpp$")
        set(why "backend headers belong in src/platform/ only")
      endif()
    endif()
    if(why)
      message("${source}: #include <${header}>: ${why}")
      math(EXPR breaches "${breaches} + 1")
    endif()
  endforeach()
endforeach()

if(breaches GREATER 0)
  message(FATAL_ERROR "Layer rule broken in ${breaches} place(s)")
endif()
message("Layer rule holds in ${ROOT}")
