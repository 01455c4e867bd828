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

make_tree(${WORK}/good
  host/sdl_host.cpp "#include <SDL.h>\n#include \"host/host.h\""
  platform/sprite.cpp "#include \"host/render.h\"\n#include \"platform/types.h\""
  world/camera.cpp "#include \"platform/sprite.h\"\n#include <cstdint>"
  kinds/bosses/rings.cpp "#include \"world/pool.h\"\n  #  include \"kinds/bosses/boss.h\""
  frontend/menu.cpp "#include \"world/scene.h\""
  world/scene.cpp "#include \"frontend/menu.h\""
  world/spawn.cpp "#include \"kinds/bosses/rings.h\"")
run_check(${WORK}/good code text)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the check refused a tree whose includes are all allowed:\n${text}")
endif()

set(wrong
  world/player.cpp "#include \"kinds/bosses/partner.h\""
  platform/keys.cpp "#include <SDL2/SDL.h>"
  frontend/ending.cpp "#include \"kinds/items.h\""
  kinds/items.cpp "#include \"frontend/flow.h\""
  world/map.cpp "#include \"host/headless.h\""
  platform/app.cpp "#include \"frontend/menu.h\""
  platform/draw2d.h "#include \"world/hud.h\""
  world/hud.cpp "#include \"tests/support/game.h\"")
make_tree(${WORK}/bad ${wrong})
run_check(${WORK}/bad code text)
if(code EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with wrong includes")
endif()
while(wrong)
  list(POP_FRONT wrong path line)
  string(FIND "${text}" "${path}:" at)
  if(at LESS 0)
    message(FATAL_ERROR "the check did not name ${path}:\n${text}")
  endif()
endwhile()
message(STATUS "layer check: refuses every wrong include, passes the allowed ones")
