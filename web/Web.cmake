# The browser build, configured with emcmake by scripts/web-build.sh. The libraries Emscripten
# lacks come from scripts/web-libs.sh's cache folder (CASHFALL_WEB_PREFIX); OpenAL on Web Audio,
# WebGL, IndexedDB and the page's events come with Emscripten. The targets keep the names the
# desktop build gives them, so the layers link the same way.
set(CASHFALL_WEB_PREFIX "" CACHE PATH "Folder scripts/web-libs.sh built the browser libraries into")
if(NOT IS_DIRECTORY "${CASHFALL_WEB_PREFIX}/lib")
  message(FATAL_ERROR "CASHFALL_WEB_PREFIX: no built libraries in \"${CASHFALL_WEB_PREFIX}\" (run scripts/web-build.sh)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${CASHFALL_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${CASHFALL_WEB_PREFIX}")

# How the browser program is optimised: compile and link (the link runs Binaryen's optimiser at
# the same level; a second wasm-opt -Oz pass after it saved only 4 KB of brotli, so there is none).
# -O3 stays: -Os made the wasm 5 % smaller as sent (1146 against 1180 KiB brotli) but the frame
# about twice as slow (game step median 3.5 against 1.6 ms, main thread 26.8 against 17.7 ms a
# frame, autoplay in headless Chromium). CASHFALL_WEB_OPT=-Os (scripts/web-build.sh) builds for size.
set(CASHFALL_WEB_OPT "-O3" CACHE STRING "Optimisation flag of the browser build (-O3, -O2, -Os, -Oz)")
set(CMAKE_CXX_FLAGS_RELEASE "${CASHFALL_WEB_OPT} -DNDEBUG")

# Standard headers this Emscripten's C++ library lacks.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/include")
add_compile_options(-Wno-deprecated-experimental-coroutine)

function(cashfall_web_library name)
  cmake_parse_arguments(arg "" "" "INCLUDE;LIBS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(files "")
  foreach(lib IN LISTS arg_LIBS)
    set(file "${CASHFALL_WEB_PREFIX}/lib/lib${lib}.a")
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${name}: ${file} is missing (rebuild with scripts/web-libs.sh)")
    endif()
    list(APPEND files "${file}")
  endforeach()
  set(includes "")
  foreach(dir IN LISTS arg_INCLUDE)
    list(APPEND includes "${CASHFALL_WEB_PREFIX}/include/${dir}")
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${includes}"
                                           INTERFACE_LINK_LIBRARIES "${files};${arg_OPTIONS}")
endfunction()

cashfall_web_library(SDL2::SDL2 INCLUDE SDL2 LIBS SDL2)
cashfall_web_library(SDL2_ttf::SDL2_ttf INCLUDE SDL2 LIBS SDL2_ttf freetype)
cashfall_web_library(box2d::box2d INCLUDE . LIBS box2d)
cashfall_web_library(PkgConfig::BULLET INCLUDE bullet LIBS BulletDynamics BulletCollision LinearMath)
cashfall_web_library(PkgConfig::VORBISFILE INCLUDE . LIBS vorbisfile vorbis ogg)
cashfall_web_library(PkgConfig::STB INCLUDE stb)
cashfall_web_library(OpenAL::OpenAL INCLUDE . OPTIONS -lopenal)
cashfall_web_library(nlohmann_json::nlohmann_json INCLUDE .)
cashfall_web_library(CLI11::CLI11 INCLUDE .)

# Function names kept in the program, for profiles of the browser build (a larger download).
option(CASHFALL_WEB_PROFILING "Keep the browser program's function names (for profiles)" OFF)

# The browser's copy of the assets (scripts/web-build.sh stages it: fonts subset, sounds in Ogg).
set(CASHFALL_WEB_ASSETS "${CMAKE_SOURCE_DIR}/assets" CACHE PATH "Assets folder packed into the browser build's data file")

# The program and its page: cashfall.js, cashfall.wasm and cashfall.data (the assets folder at
# /assets). The page (web/shell) is written by hand: this Emscripten has no html minifier.
function(cashfall_web_program target)
  set(shell "${CMAKE_SOURCE_DIR}/web/shell")
  target_link_options(${target} PRIVATE
    "SHELL:--preload-file ${CASHFALL_WEB_ASSETS}@/assets"
    "SHELL:--pre-js ${shell}/pre.js"
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sMIN_WEBGL_VERSION=1
    # The drawing needs no WebGL extension; enabling every one the browser offers (the default)
    # was most of the canvas's set-up, seconds on a software renderer.
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    -lidbfs.js
    -lhtml5
    -lGL)
  if(CASHFALL_WEB_PROFILING)
    target_link_options(${target} PRIVATE --profiling-funcs)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${shell}/pre.js")
  if(EXISTS "${CASHFALL_WEB_ASSETS}.stamp")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CASHFALL_WEB_ASSETS}.stamp")
  endif()
endfunction()
