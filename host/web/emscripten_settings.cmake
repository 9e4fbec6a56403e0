# The settings of the web page's build (emcmake cmake -C host/web/emscripten_settings.cmake):
# one exception model for every object, and a build made for size.
set(CMAKE_CXX_FLAGS "-fexceptions" CACHE STRING "")
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "")
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -DNDEBUG" CACHE STRING "")
