<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
        <translation>MainView</translation>
    </message>
</context>
<context>
    <name>MainFrame</name>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Are you sure to exit</source>
        <translation>Are you sure to exit</translation>
    </message>
</context>
<context>
    <name>ControlBarClass</name>
    <message>
        <source>ControlBar</source>
        <translation>ControlBar</translation>
    </message>
    <message>
        <source>DeviceList</source>
        <translation>DeviceList</translation>
    </message>
    <message>
        <source>ParamSetting</source>
        <translation>ParamSetting</translation>
    </message>
    <message>
        <source>RefreshDeviceList</source>
        <translation>RefreshDeviceList</translation>
    </message>
</context>
<context>
    <name>ControlBar</name>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Refreshing device list, please wait</source>
        <translation>Refreshing device list, please wait</translation>
    </message>
    <message>
        <source>Please close the data stream before refreshing the device</source>
        <translation>Please close the data stream before refreshing the device</translation>
    </message>
    <message>
        <source>Please select a camera first</source>
        <translation>Please select a camera first</translation>
    </message>
    <message>
        <source>Device removed</source>
        <translation>Device removed</translation>
    </message>
    <message>
        <source>Please wait until the firmware update has finished</source>
        <translation>Please wait until the firmware update has finished</translation>
    </message>
</context>
<context>
    <name>MicroDeviceCardWidgetClass</name>
    <message>
        <source>MicroDeviceCardWidget</source>
        <translation>MicroDeviceCardWidget</translation>
    </message>
</context>
<context>
    <name>ViewContainerWidgetClass</name>
    <message>
        <source>ViewContainerWidget</source>
        <translation>ViewContainerWidget</translation>
    </message>
    <message>
        <source>SyncTime</source>
        <translation>SyncTime</translation>
    </message>
    <message>
        <source>CurrentLanguage</source>
        <translation>CurrentLanguage</translation>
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
        <translation>Error</translation>
    </message>
    <message>
        <source>Save data failed!</source>
        <translation>Save data failed!</translation>
    </message>
</context>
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
