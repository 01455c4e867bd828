# The layer check on two small trees: one whose includes all run the allowed
# way, one with a wrong include of every sort, each of which must be named.
#   cmake -DCHECK=check_layers.cmake -DWORK=<scratch dir> -P test_layers.cmake
cmake_minimum_required(VERSION 3.25)

function(make_tree dir)
  file(REMOVE_RECURSE ${dir})
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args path text)
    file(WRITE ${dir}/${path} "${text}\n")
  endwhile()
endfunction()

function(run_check dir out_code out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${dir} -P ${CHECK}
                  RESULT_VARIABLE code OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out_code} ${code} PARENT_SCOPE)
  set(${out_text} "${text}" PARENT_SCOPE)
endfunction()

# Headers that the relative includes below reach.
set(headers)
foreach(header frontend/menu.h frontend/flow.h world/scene.h kinds/enemy.h kinds/bosses/boss.h tests/support/game.h)
  list(APPEND headers ${header} "#pragma once")
endforeach()

make_tree(${WORK}/good ${headers}
  host/sdl_host.cpp "#include <SDL.h>\n#include \"host/host.h\""
  platform/sprite.cpp "#include \"host/render.h\"\n#include \"platform/types.h\"\n#include \"sprite.h\""
  world/camera.cpp "#include \"platform/sprite.h\"\n#include <cstdint>\n// #include \"frontend/menu.h\"\nconst char* s = \"#include <frontend/menu.h>\";"
  kinds/bosses/rings.cpp "#include \"world/pool.h\"\n  #  include \"kinds/bosses/boss.h\"\n#include \"boss.h\"\n#include \"../enemy.h\""
  frontend/menu.cpp "#include \"world/scene.h\"\n#include \"../world/scene.h\""
  # The shell's drive of the scene tables, however it is written.
  platform/app.cpp "#include \"world/scene.h\""
  platform/graphics.cpp "#include \"../world/scene.h\""
  app/register.cpp "#include \"frontend/menu.h\"\n#include \"kinds/bosses/rings.h\""
  app/orvel_headless.cpp "#include \"host/headless.h\"\n#include \"app/register.h\"")
run_check(${WORK}/good code text)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the check refused a tree whose includes are all allowed:\n${text}")
endif()

make_tree(${WORK}/bad ${headers}
  world/player.cpp "#include \"kinds/bosses/partner.h\""
  platform/keys.cpp "#include <SDL2/SDL.h>"
  frontend/ending.cpp "#include \"kinds/items.h\""
  kinds/items.cpp "#include \"frontend/flow.h\"\n#include \"../frontend/menu.h\"\n#include \"bosses/../../frontend/flow.h\""
  kinds/bosses/rings.cpp "#include \"../../frontend/menu.h\"\n#include \"../frontend/menu.h\""
  world/map.cpp "#include \"host/headless.h\""
  platform/app.cpp "#include \"frontend/menu.h\"\n#include \"world/pool.h\""
  platform/floor3d.cpp "#include \"world/camera.h\""
  platform/draw2d.h "#include \"world/hud.h\""
  world/hud.cpp "#include \"tests/support/game.h\"\n#include \"../tests/support/game.h\"\n#include \"frontend/ranking.h\""
  world/scene.cpp "#include <frontend/menu.h>\n#include \"app/register.h\""
  world/spawn.cpp "#define KINDS \"kinds/walkers.h\"\n#include KINDS"
  world/camera.cpp "/* the camera */ #include \"frontend/menu.h\""
  world/effects.cpp "/* a comment\n   of two lines */ #include \"frontend/flow.h\"\n#\\\ninclude \"frontend/menu.h\""
  world/tables.inc "#include \"frontend/menu.h\""
  world/pool.cpp "#include \"../../outside.h\"")
file(CREATE_LINK ${WORK}/bad/frontend ${WORK}/bad/world/up SYMBOLIC)
file(APPEND ${WORK}/bad/world/pool.cpp "#include \"up/menu.h\"\n")
run_check(${WORK}/bad code text)
if(code EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with wrong includes")
endif()
set(expected
  "world/player.cpp: kinds/bosses/partner.h (world/ does not include kinds/)"
  "platform/keys.cpp: SDL2/SDL.h (only host/ includes SDL)"
  "frontend/ending.cpp: kinds/items.h (frontend/ does not include kinds/)"
  "kinds/items.cpp: frontend/flow.h (kinds/ does not include frontend/)"
  "kinds/items.cpp: ../frontend/menu.h = frontend/menu.h (kinds/ does not include frontend/)"
  "kinds/items.cpp: bosses/../../frontend/flow.h = frontend/flow.h (kinds/ does not include frontend/)"
  "kinds/bosses/rings.cpp: ../../frontend/menu.h = frontend/menu.h (kinds/ does not include frontend/)"
  "kinds/bosses/rings.cpp: ../frontend/menu.h (leaves the source tree)"
  "world/map.cpp: host/headless.h (a back end's header)"
  "platform/app.cpp: frontend/menu.h (platform/ does not include frontend/)"
  "platform/app.cpp: world/pool.h (platform/ does not include world/)"
  "platform/floor3d.cpp: world/camera.h (platform/ does not include world/)"
  "platform/draw2d.h: world/hud.h (platform/ does not include world/)"
  "world/hud.cpp: tests/support/game.h (not part of the game)"
  "world/hud.cpp: ../tests/support/game.h = tests/support/game.h (not part of the game)"
  "world/hud.cpp: frontend/ranking.h (world/ does not include frontend/)"
  "world/scene.cpp: frontend/menu.h (world/ does not include frontend/)"
  "world/scene.cpp: app/register.h (world/ does not include app/)"
  "world/spawn.cpp: #include KINDS (an include the check cannot follow)"
  "world/camera.cpp: frontend/menu.h (world/ does not include frontend/)"
  "world/effects.cpp: frontend/flow.h (world/ does not include frontend/)"
  "world/effects.cpp: frontend/menu.h (world/ does not include frontend/)"
  "world/tables.inc: frontend/menu.h (world/ does not include frontend/)"
  "world/pool.cpp: ../../outside.h (leaves the source tree)"
  "world/pool.cpp: up/menu.h = frontend/menu.h (world/ does not include frontend/)")
foreach(line IN LISTS expected)
  string(FIND "${text}" "  ${line}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "the check did not name ${line}:\n${text}")
  endif()
endforeach()
message(STATUS "layer check: refuses every wrong include, passes the allowed ones")
