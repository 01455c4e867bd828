# The atlas: tools/paint_atlas paints content/atlas/manifest.tsv into a
# 2048x2048 PNG. DejaVu (Debian fonts-dejavu-core) is read at build time only.
# Sets ORVEL_ATLAS_PNG for the data.dat packer (tools/CMakeLists.txt).

file(GLOB ORVEL_ATLAS_SRC CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/atlas/*.cpp)
add_executable(paint_atlas ${CMAKE_CURRENT_SOURCE_DIR}/paint_atlas.cpp ${ORVEL_ATLAS_SRC})
target_link_libraries(paint_atlas PRIVATE PNG::PNG ZLIB::ZLIB Freetype::Freetype)

set(ORVEL_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "DejaVu fonts for the atlas text")
set(ORVEL_ATLAS_MANIFEST ${CMAKE_SOURCE_DIR}/content/atlas/manifest.tsv)
set(ORVEL_ATLAS_PNG ${CMAKE_BINARY_DIR}/content/atlas.png)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/content)
add_custom_command(
  OUTPUT ${ORVEL_ATLAS_PNG}
  COMMAND paint_atlas ${ORVEL_ATLAS_MANIFEST} ${ORVEL_FONT_DIR} ${ORVEL_ATLAS_PNG}
  DEPENDS paint_atlas ${ORVEL_ATLAS_MANIFEST}
  COMMENT "Painting the atlas"
  VERBATIM)
add_custom_target(orvel_atlas ALL DEPENDS ${ORVEL_ATLAS_PNG})
