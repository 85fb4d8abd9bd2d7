<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>MainFrameClass</name>
    <message>
        <source>Tavirolumena Viewer</source>
        <translation>Tavirolumena Viewer</translation>
    </message>
</context>
<context>
    <name>MainViewClass</name>
    <message>
        <source>MainView</source>
        <translation>主视图</translation>
    </message>
</context>
<context>
    <name>MainFrame</name>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Are you sure to exit</source>
        <translation>确定要退出吗？</translation>
    </message>
</context>
<context>
    <name>ControlBarClass</name>
    <message>
        <source>ControlBar</source>
        <translation>设备栏</translation>
    </message>
    <message>
        <source>DeviceList</source>
        <translation>设备列表</translation>
    </message>
    <message>
        <source>ParamSetting</source>
        <translation>参数设置</translation>
    </message>
    <message>
        <source>RefreshDeviceList</source>
        <translation>刷新设备列表</translation>
    </message>
</context>
<context>
    <name>ControlBar</name>
    <message>
        <source>Info</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Refreshing device list, please wait</source>
        <translation>正在刷新设备列表，请稍候</translation>
    </message>
    <message>
        <source>Please close the data stream before refreshing the device</source>
        <translation>刷新设备前请先关闭数据流</translation>
    </message>
    <message>
        <source>Please select a camera first</source>
        <translation>请先选择一台相机</translation>
    </message>
    <message>
        <source>Device removed</source>
        <translation>设备已移除</translation>
    </message>
    <message>
        <source>Please wait until the firmware update has finished</source>
        <translation>请等待固件升级完成</translation>
    </message>
</context>
<context>
    <name>MicroDeviceCardWidgetClass</name>
    <message>
        <source>MicroDeviceCardWidget</source>
        <translation>设备卡片</translation>
    </message>
</context>
<context>
    <name>ViewContainerWidgetClass</name>
    <message>
        <source>ViewContainerWidget</source>
        <translation>视图容器</translation>
    </message>
    <message>
        <source>SyncTime</source>
        <translation>时间同步</translation>
    </message>
    <message>
        <source>CurrentLanguage</source>
        <translation>当前语言</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>日本語</source>
        <translation>日本語</translation>
    </message>
</context>
<context>
    <name>ViewContainerWidget</name>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Save data failed!</source>
        <translation>保存数据失败！</translation>
    </message>
</context>
</TS>
