<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>MicroFoldWidget</name>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>No file selected!</source>
        <translation>No file selected!</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Currently saving</source>
        <translation>Currently saving</translation>
    </message>
    <message>
        <source>Save SDK Config</source>
        <translation>Save SDK Config</translation>
    </message>
    <message>
        <source>YAML (*.yaml)</source>
        <translation>YAML (*.yaml)</translation>
    </message>
    <message>
        <source>Start stream failed!</source>
        <translation>Start stream failed!</translation>
    </message>
    <message>
        <source>Stop stream failed!</source>
        <translation>Stop stream failed!</translation>
    </message>
</context>
<context>
    <name>MicroFoldWidgetClass</name>
    <message>
        <source>MicroFoldWidget</source>
        <translation>MicroFoldWidget</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>import SDK Config</source>
        <translation>import SDK Config</translation>
    </message>
    <message>
        <source>export SDK Config</source>
        <translation>export SDK Config</translation>
    </message>
</context>
<context>
    <name>ModuleParamSettingWidget</name>
    <message>
        <source>Depth Save Setting</source>
        <translation>Depth Save Setting</translation>
    </message>
    <message>
        <source>RGB Save Setting</source>
        <translation>RGB Save Setting</translation>
    </message>
    <message>
        <source>RGBD Save Setting</source>
        <translation>RGBD Save Setting</translation>
    </message>
    <message>
        <source>Save Setting</source>
        <translation>Save Setting</translation>
    </message>
    <message>
        <source>Parameter Setting</source>
        <translation>Parameter Setting</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>IR</source>
        <translation>IR</translation>
    </message>
    <message>
        <source>Depth Camera</source>
        <translation>Depth Camera</translation>
    </message>
    <message>
        <source>RGB Camera</source>
        <translation>RGB Camera</translation>
    </message>
    <message>
        <source>RGBD Fusion</source>
        <translation>RGBD Fusion</translation>
    </message>
    <message>
        <source>RGBDAI Fusion</source>
        <translation>RGBDAI Fusion</translation>
    </message>
</context>
<context>
    <name>ModuleParamSettingWidgetClass</name>
    <message>
        <source>ModuleParamSettingWidget</source>
        <translation>ModuleParamSettingWidget</translation>
    </message>
</context>
</TS>
