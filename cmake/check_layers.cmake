# Checks which way the layers include one another:
#   cmake -DROOT=<source dir> -P check_layers.cmake
# Fails, naming each line, where a file includes a header of a layer above its
# own, a back end's header of host/, SDL outside host/, a file outside the
# source tree, or a header the check cannot follow.
#
# host/ is our stand-in for the Windows services; the game's layers stand on
# it in this order, each including its own headers and those below it:
#   platform/ -> world/ -> kinds/ (with kinds/bosses/) and frontend/ -> app/.
# kinds/ and frontend/ do not include each other. app/ holds the registration
# unit, which fills the tables of the layers below with the functions of those
# above, and the programs, which also pick their back end.
#
# An include is judged by the file it reaches, found the way the compiler finds
# it: beside the including file first, then from the source root. So
# "../frontend/menu.h" in kinds/ is frontend/menu.h.
cmake_minimum_required(VERSION 3.25)

set(ALLOWED_host host)
set(ALLOWED_platform host platform)
set(ALLOWED_world host platform world)
set(ALLOWED_kinds host platform world kinds)
set(ALLOWED_frontend host platform world frontend)
set(ALLOWED_app host platform world kinds frontend app)
# What the game sees of host/: the services it stands in for. The back ends'
# own headers are for the programs and the tests.
set(HOST_PUBLIC host/host.h host/render.h host/audio.h)

# The calls that run upward by design, as "FILE HEADER".
set(UPWARD
  # The application shell's frame draws and updates the current scene through
  # the scene tables, and its start-up and shut-down set the scene.
  "platform/app.cpp world/scene.h"
  "platform/graphics.cpp world/scene.h"
)

if(NOT ROOT)
  message(FATAL_ERROR "check_layers.cmake: give -DROOT=<source dir>")
endif()
file(REAL_PATH "${ROOT}" root_real)

# The path below the source root of the file that ROOT/path really is, links
# followed; empty when it lies outside the tree.
function(inside_tree path out)
  set(${out} "" PARENT_SCOPE)
  file(REAL_PATH "${ROOT}/${path}" real)
  file(RELATIVE_PATH rel "${root_real}" "${real}")
  if(NOT rel MATCHES "^\\.\\.(/|$)" AND NOT IS_ABSOLUTE "${rel}")
    set(${out} "${rel}" PARENT_SCOPE)
  endif()
endfunction()

# Where the include `header` of `file` leads, as a path below the root; empty
# when only a file outside the tree could be it, "-" for a header of the system.
# A quoted include is looked for beside its file first; both forms then look
# in the source root.
function(resolve_include file quote header out)
  set(${out} "" PARENT_SCOPE)
  if(IS_ABSOLUTE "${header}")
    return()
  endif()
  get_filename_component(dir "${file}" DIRECTORY)
  cmake_path(SET beside NORMALIZE "${dir}/${header}")
  if(quote STREQUAL "\"" AND NOT beside MATCHES "^\\.\\.(/|$)" AND EXISTS "${ROOT}/${beside}"
     AND NOT IS_DIRECTORY "${ROOT}/${beside}")
    inside_tree("${beside}" found)
    set(${out} "${found}" PARENT_SCOPE)
    return()
  endif()
  cmake_path(SET rooted NORMALIZE "${header}")
  if(quote STREQUAL "<" AND NOT rooted MATCHES "^\\.\\.(/|$)" AND NOT EXISTS "${ROOT}/${rooted}")
    set(${out} "-" PARENT_SCOPE)
    return()
  endif()
  if(rooted MATCHES "^\\.\\.(/|$)")
    return()
  endif()
  if(EXISTS "${ROOT}/${rooted}")
    inside_tree("${rooted}" rooted)
  endif()
  set(${out} "${rooted}" PARENT_SCOPE)
endfunction()

function(upward_allowed file header out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(entry IN LISTS UPWARD)
    string(REPLACE " " ";" pair "${entry}")
    list(GET pair 0 f)
    list(GET pair 1 h)
    if(f STREQUAL file AND h STREQUAL header)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# The preprocessor lines of a file, with continued lines joined and the
# comments before the '#' gone; "[", "]" and ";" are kept as <open>, <close>
# and <semicolon>.
function(directive_lines path out)
  file(READ "${path}" text)
  string(REPLACE "\\\r\n" "" text "${text}")
  string(REPLACE "\\\n" "" text "${text}")
  # One list item per line: brackets and semicolons would split or join items.
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(result "")
  set(comment "/\\*([^*]|\\*+[^*/])*\\*+/")
  foreach(line IN LISTS lines)
    # A comment ending on this line may have begun on an earlier one.
    set(candidates "${line}")
    string(FIND "${line}" "*/" end REVERSE)
    if(end GREATER_EQUAL 0)
      math(EXPR end "${end} + 2")
      string(SUBSTRING "${line}" ${end} -1 rest)
      list(APPEND candidates "${rest}")
    endif()
    foreach(candidate IN LISTS candidates)
      if(candidate MATCHES "^([ \t]|${comment})+")
        string(REGEX REPLACE "^([ \t]|${comment})+" "" candidate "${candidate}")
      endif()
      if(candidate MATCHES "^#")
        list(APPEND result "${candidate}")
        break()
      endif()
    endforeach()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

set(faults "")
# Every file of the layers, whatever its name ends in: an included ".inc" is
# checked as a header is.
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/host/* ${ROOT}/platform/* ${ROOT}/world/* ${ROOT}/kinds/* ${ROOT}/frontend/* ${ROOT}/app/*)
list(SORT sources)
foreach(file IN LISTS sources)
  if(IS_DIRECTORY "${ROOT}/${file}")
    continue()
  endif()
  string(REGEX MATCH "^[^/]+" layer "${file}")
  directive_lines(${ROOT}/${file} lines)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^#[ \t]*(include|include_next|import)([^a-z_0-9]|$)")
      continue()
    endif()
    if(NOT line MATCHES "^#[ \t]*include[ \t]*([<\"])([^\">]+)[\">]")
      string(APPEND faults "  ${file}: ${line} (an include the check cannot follow)\n")
      continue()
    endif()
    set(quote "${CMAKE_MATCH_1}")
    set(header "${CMAKE_MATCH_2}")
    if(NOT layer STREQUAL "host" AND header MATCHES "(^|/)SDL")
      string(APPEND faults "  ${file}: ${header} (only host/ includes SDL)\n")
      continue()
    endif()
    resolve_include("${file}" "${quote}" "${header}" target)
    if(target STREQUAL "-")
      continue()
    elseif(target STREQUAL "")
      string(APPEND faults "  ${file}: ${header} (leaves the source tree)\n")
      continue()
    endif()
    set(shown "${header}")
    if(NOT target STREQUAL header)
      set(shown "${header} = ${target}")
    endif()
    string(REGEX MATCH "^[^/]+" to "${target}")
    if(to MATCHES "^(tests|tools|bench|content)$")
      string(APPEND faults "  ${file}: ${shown} (not part of the game)\n")
      continue()
    endif()
    if(NOT DEFINED ALLOWED_${to} OR NOT target MATCHES "/")
      continue()
    endif()
    if(to STREQUAL "host" AND NOT target IN_LIST HOST_PUBLIC AND NOT layer MATCHES "^(host|app)$")
      string(APPEND faults "  ${file}: ${shown} (a back end's header)\n")
      continue()
    endif()
    if(to IN_LIST ALLOWED_${layer})
      continue()
    endif()
    upward_allowed("${file}" "${target}" allowed)
    if(NOT allowed)
      string(APPEND faults "  ${file}: ${shown} (${layer}/ does not include ${to}/)\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that run the wrong way between the layers:\n${faults}"
                      "See cmake/check_layers.cmake for the layers and the intended exceptions.")
endif()
