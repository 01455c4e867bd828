# Checks which way the layers include one another:
#   cmake -DROOT=<source dir> -P check_layers.cmake
# Fails, naming each line, where a file includes a header of a layer above its
# own, a back end's header of host/, or SDL outside host/.
#
# host/ is our stand-in for the Windows services; the game's layers stand on
# it in this order, each including its own headers and those below it:
#   platform/ -> world/ -> kinds/ (with kinds/bosses/) and frontend/.
# kinds/ and frontend/ do not include each other.
cmake_minimum_required(VERSION 3.25)

set(ALLOWED_host host)
set(ALLOWED_platform host platform)
set(ALLOWED_world host platform world)
set(ALLOWED_kinds host platform world kinds)
set(ALLOWED_frontend host platform world frontend)
# What the game sees of host/: the services it stands in for. The back ends'
# own headers are for the programs and the tests.
set(HOST_PUBLIC host/host.h host/render.h host/audio.h)

# The calls that run upward by design, as "FILE HEADER": HEADER is one header
# or, ending in "/", a whole layer.
set(UPWARD
  # The scene tables: the platform layer runs the current scene's update and
  # draw; the world fills the tables with its own scenes and the front end's.
  "platform/app.cpp world/scene.h"
  "platform/graphics.cpp world/scene.h"
  "world/scene.cpp frontend/"
  # The program-start state takes the bosses' running cycles back to their first values.
  "world/scene.cpp kinds/bosses/boss.h"
  # The spawn-code table: a spawner for every map kind, and the partner
  # figure's closing states that the player's final walk hands over to.
  "world/spawn.cpp kinds/"
  # Start-up builds the object pool; shut-down writes the score table.
  "platform/app.cpp world/pool.h"
  "platform/app.cpp frontend/ranking.h"
  # The stage map: the scenery of the stage, the cells coming into view and the camera.
  "platform/floor3d.cpp world/"
  # The new-game reset takes the high score from the score table.
  "world/hud.cpp frontend/ranking.h"
)

if(NOT ROOT)
  message(FATAL_ERROR "check_layers.cmake: give -DROOT=<source dir>")
endif()

function(upward_allowed file header out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(entry IN LISTS UPWARD)
    string(REPLACE " " ";" pair "${entry}")
    list(GET pair 0 f)
    list(GET pair 1 h)
    if(f STREQUAL file)
      if(h MATCHES "/$")
        string(FIND "${header}" "${h}" at)
        if(at EQUAL 0)
          set(${out} TRUE PARENT_SCOPE)
        endif()
      elseif(h STREQUAL header)
        set(${out} TRUE PARENT_SCOPE)
      endif()
    endif()
  endforeach()
endfunction()

set(faults "")
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/host/*.cpp ${ROOT}/host/*.h ${ROOT}/platform/*.cpp ${ROOT}/platform/*.h
  ${ROOT}/world/*.cpp ${ROOT}/world/*.h ${ROOT}/kinds/*.cpp ${ROOT}/kinds/*.h
  ${ROOT}/frontend/*.cpp ${ROOT}/frontend/*.h)
list(SORT sources)
foreach(file IN LISTS sources)
  string(REGEX MATCH "^[^/]+" layer "${file}")
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^\">]+)[\">]")
      continue()
    endif()
    set(quote "${CMAKE_MATCH_1}")
    set(header "${CMAKE_MATCH_2}")
    if(quote STREQUAL "<")
      if(NOT layer STREQUAL "host" AND header MATCHES "^SDL")
        string(APPEND faults "  ${file}: ${header} (only host/ includes SDL)\n")
      endif()
      continue()
    endif()
    string(REGEX MATCH "^[^/]+" to "${header}")
    if(to MATCHES "^(app|tests|tools|bench)$")
      string(APPEND faults "  ${file}: ${header} (not part of the game)\n")
      continue()
    endif()
    if(NOT DEFINED ALLOWED_${to} OR to STREQUAL layer)
      continue()
    endif()
    if(to STREQUAL "host" AND NOT header IN_LIST HOST_PUBLIC)
      string(APPEND faults "  ${file}: ${header} (a back end's header)\n")
      continue()
    endif()
    if(to IN_LIST ALLOWED_${layer})
      continue()
    endif()
    upward_allowed("${file}" "${header}" allowed)
    if(NOT allowed)
      string(APPEND faults "  ${file}: ${header} (${layer}/ does not include ${to}/)\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that run the wrong way between the layers:\n${faults}"
                      "See cmake/check_layers.cmake for the layers and the intended exceptions.")
endif()
