<?xml version="1.0" encoding="UTF-8"?>
<!-- Spawn codes 0..38, rail codes 61..73 and path codes 70..74 (tile id = code);
     crossed-out ids are refused. The image is drawn by the build. -->
<tileset version="1.10" name="spawns" tilewidth="32" tileheight="32" tilecount="75" columns="15">
 <image source="../../build/tilesets/spawns.png" width="480" height="160"/>
</tileset>
