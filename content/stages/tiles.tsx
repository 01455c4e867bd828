<?xml version="1.0" encoding="UTF-8"?>
<!-- Terrain codes 64..74; the image is drawn by the build from the atlas. -->
<tileset version="1.10" name="tiles" tilewidth="32" tileheight="32" tilecount="11" columns="11">
 <image source="../../build/tilesets/tiles.png" width="352" height="32"/>
</tileset>
