<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MicroFoldWidget</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>No file selected!</source>
        <translation>未选择文件！</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Currently saving</source>
        <translation>正在保存</translation>
    </message>
    <message>
        <source>Save SDK Config</source>
        <translation>保存SDK配置</translation>
    </message>
    <message>
        <source>YAML (*.yaml)</source>
        <translation>YAML (*.yaml)</translation>
    </message>
    <message>
        <source>Start stream failed!</source>
        <translation>开启数据流失败！</translation>
    </message>
    <message>
        <source>Stop stream failed!</source>
        <translation>关闭数据流失败！</translation>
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
        <translation>导入SDK配置</translation>
    </message>
    <message>
        <source>export SDK Config</source>
        <translation>导出SDK配置</translation>
    </message>
</context>
<context>
    <name>ModuleParamSettingWidget</name>
    <message>
        <source>Depth Save Setting</source>
        <translation>深度保存设置</translation>
    </message>
    <message>
        <source>RGB Save Setting</source>
        <translation>RGB保存设置</translation>
    </message>
    <message>
        <source>RGBD Save Setting</source>
        <translation>RGBD保存设置</translation>
    </message>
    <message>
        <source>Save Setting</source>
        <translation>保存设置</translation>
    </message>
    <message>
        <source>Parameter Setting</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>滤波</translation>
    </message>
    <message>
        <source>IR</source>
        <translation>红外</translation>
    </message>
    <message>
        <source>Depth Camera</source>
        <translation>深度相机</translation>
    </message>
    <message>
        <source>RGB Camera</source>
        <translation>RGB相机</translation>
    </message>
    <message>
        <source>RGBD Fusion</source>
        <translation>RGBD融合</translation>
    </message>
    <message>
        <source>RGBDAI Fusion</source>
        <translation>RGBDAI融合</translation>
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
