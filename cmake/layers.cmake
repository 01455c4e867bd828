# Every build checks which way the layers include one another
# (cmake/check_layers.cmake), and a test shows that the check refuses what it should.
file(GLOB_RECURSE ORVEL_LAYER_FILES CONFIGURE_DEPENDS
  host/* platform/* world/* kinds/* frontend/* app/*)
set(ORVEL_LAYER_STAMP ${CMAKE_BINARY_DIR}/layers.checked)
add_custom_command(
  OUTPUT ${ORVEL_LAYER_STAMP}
  COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${ORVEL_LAYER_STAMP}
  DEPENDS ${ORVEL_LAYER_FILES} ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
  COMMENT "Checking the includes between the layers"
  VERBATIM)
add_custom_target(orvel_layers ALL DEPENDS ${ORVEL_LAYER_STAMP})
foreach(layer ${ORVEL_GAME_LAYERS} orvel_host_common)
  add_dependencies(${layer} orvel_layers)
endforeach()

enable_testing()
add_test(NAME layer_check
         COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
                 -DWORK=${CMAKE_BINARY_DIR}/layer_check -P ${CMAKE_SOURCE_DIR}/cmake/test_layers.cmake)
set_tests_properties(layer_check PROPERTIES LABELS fast)
