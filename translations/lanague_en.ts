<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>GraphCloudWidgetClass</name>
    <message>
        <source>GraphCloudWidget</source>
        <translation>GraphCloudWidget</translation>
    </message>
    <message>
        <source>Depth</source>
        <translation>Depth</translation>
    </message>
    <message>
        <source>  Time:</source>
        <translation>  Time:</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>Resolution:</translation>
    </message>
    <message>
        <source>FPS:</source>
        <translation>FPS:</translation>
    </message>
    <message>
        <source>TimeStamp:</source>
        <translation>TimeStamp:</translation>
    </message>
    <message>
        <source>location=</source>
        <translation>location=</translation>
    </message>
    <message>
        <source>1243*1536</source>
        <translation>1243*1536</translation>
    </message>
    <message>
        <source>center=</source>
        <translation>center=</translation>
    </message>
    <message>
        <source>0.0cm</source>
        <translation>0.0cm</translation>
    </message>
    <message>
        <source>stddev=</source>
        <translation>stddev=</translation>
    </message>
    <message>
        <source>0.0 m</source>
        <translation>0.0 m</translation>
    </message>
    <message>
        <source>display depth chart</source>
        <translation>display depth chart</translation>
    </message>
    <message>
        <source>display point cloud</source>
        <translation>display point cloud</translation>
    </message>
    <message>
        <source>color bar</source>
        <translation>color bar</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>stop</translation>
    </message>
    <message>
        <source>info</source>
        <translation>info</translation>
    </message>
    <message>
        <source>save picture</source>
        <translation>save picture</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>exit</translation>
    </message>
</context>
<context>
    <name>GraphCloudWidget</name>
    <message>
        <source>Currently saving</source>
        <translation>Currently saving</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Save failed,Please check save folder</source>
        <translation>Save failed,Please check save folder</translation>
    </message>
</context>
<context>
    <name>GraphIRWidgetClass</name>
    <message>
        <source>IR</source>
        <translation>IR</translation>
    </message>
    <message>
        <source>  Time:</source>
        <translation>  Time:</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>Resolution:</translation>
    </message>
    <message>
        <source>FPS:</source>
        <translation>FPS:</translation>
    </message>
    <message>
        <source>save picture</source>
        <translation>save picture</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>stop</translation>
    </message>
    <message>
        <source>info</source>
        <translation>info</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>exit</translation>
    </message>
</context>
<context>
    <name>GraphIRWidget</name>
    <message>
        <source>Currently saving</source>
        <translation>Currently saving</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Save failed,Please check save folder</source>
        <translation>Save failed,Please check save folder</translation>
    </message>
</context>
<context>
    <name>GraphRGBDWidgetClass</name>
    <message>
        <source>  Time:</source>
        <translation>  Time:</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>Resolution:</translation>
    </message>
    <message>
        <source>FPS:</source>
        <translation>FPS:</translation>
    </message>
    <message>
        <source>display depth chart</source>
        <translation>display depth chart</translation>
    </message>
    <message>
        <source>display point cloud</source>
        <translation>display point cloud</translation>
    </message>
    <message>
        <source>color bar</source>
        <translation>color bar</translation>
    </message>
    <message>
        <source>save picture</source>
        <translation>save picture</translation>
    </message>
    <message>
        <source>info</source>
        <translation>info</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>stop</translation>
    </message>
</context>
<context>
    <name>GraphRGBDWidget</name>
    <message>
        <source>Currently saving</source>
        <translation>Currently saving</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Save failed,Please check save folder</source>
        <translation>Save failed,Please check save folder</translation>
    </message>
</context>
<context>
    <name>GraphRGBWidgetClass</name>
    <message>
        <source>   Time:</source>
        <translation>   Time:</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>Resolution:</translation>
    </message>
    <message>
        <source>FPS:</source>
        <translation>FPS:</translation>
    </message>
    <message>
        <source>save picture</source>
        <translation>save picture</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>stop</translation>
    </message>
    <message>
        <source>info</source>
        <translation>info</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>exit</translation>
    </message>
</context>
<context>
    <name>GraphRGBWidget</name>
    <message>
        <source>Currently saving</source>
        <translation>Currently saving</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Save failed,Please check save folder</source>
        <translation>Save failed,Please check save folder</translation>
    </message>
</context>
</TS>
