<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
        <name>DeviceInfoWidget</name>
        <message>
            <source>Error</source>
            <translation>Error</translation>
        </message>
        <message>
            <source>Please input the ip address</source>
            <translation>Please input the ip address</translation>
        </message>
        <message>
            <source>Change IP Failed</source>
            <translation>Change IP Failed</translation>
        </message>
        <message>
            <source>Success</source>
            <translation>Success</translation>
        </message>
        <message>
            <source>Change IP Success</source>
            <translation>Change IP Success</translation>
        </message>
    </context>
    <context>
        <name>DeviceInfoWidgetClass</name>
        <message>
            <source>DeviceInfoWidget</source>
            <translation>DeviceInfoWidget</translation>
        </message>
        <message>
            <source>Product Name:</source>
            <translation>Product Name:</translation>
        </message>
        <message>
            <source>TR5</source>
            <translation>TR5</translation>
        </message>
        <message>
            <source>Product Number:</source>
            <translation>Product Number:</translation>
        </message>
        <message>
            <source>2021061211</source>
            <translation>2021061211</translation>
        </message>
        <message>
            <source>Firmware Version:</source>
            <translation>Firmware Version:</translation>
        </message>
        <message>
            <source>v1.2.01</source>
            <translation>v1.2.01</translation>
        </message>
        <message>
            <source>TRViewer Version:</source>
            <translation>TRViewer Version:</translation>
        </message>
        <message>
            <source>SDK Version:</source>
            <translation>SDK Version:</translation>
        </message>
        <message>
            <source>IP Address:</source>
            <translation>IP Address:</translation>
        </message>
        <message>
            <source>192.168.1.100</source>
            <translation>192.168.1.100</translation>
        </message>
    </context>
    <context>
        <name>FilterCardAddWidget</name>
        <message>
            <source>Add Filter</source>
            <translation>Add Filter</translation>
        </message>
        <message>
            <source>Filter List</source>
            <translation>Filter List</translation>
        </message>
        <message>
            <source>MEDIAN</source>
            <translation>MEDIAN</translation>
        </message>
        <message>
            <source>EDGE</source>
            <translation>EDGE</translation>
        </message>
        <message>
            <source>SPECKLE</source>
            <translation>SPECKLE</translation>
        </message>
        <message>
            <source>AMPLITUDE</source>
            <translation>AMPLITUDE</translation>
        </message>
        <message>
            <source>OKADA</source>
            <translation>OKADA</translation>
        </message>
        <message>
            <source>EDGE_MAD</source>
            <translation>EDGE_MAD</translation>
        </message>
        <message>
            <source>GAUSS</source>
            <translation>GAUSS</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>Error</translation>
        </message>
        <message>
            <source>Set Filter Failed!</source>
            <translation>Set Filter Failed!</translation>
        </message>
    </context>
    <context>
        <name>FilterParamValueSetting</name>
        <message>
            <source>Filter Type</source>
            <translation>Filter Type</translation>
        </message>
        <message>
            <source>Filter Param 1</source>
            <translation>Filter Param 1</translation>
        </message>
        <message>
            <source>Filter Param 2</source>
            <translation>Filter Param 2</translation>
        </message>
        <message>
            <source>MEDIAN</source>
            <translation>MEDIAN</translation>
        </message>
        <message>
            <source>AMPLITUDE</source>
            <translation>AMPLITUDE</translation>
        </message>
        <message>
            <source>EDGE</source>
            <translation>EDGE</translation>
        </message>
        <message>
            <source>SPECKLE</source>
            <translation>SPECKLE</translation>
        </message>
        <message>
            <source>OKADA</source>
            <translation>OKADA</translation>
        </message>
        <message>
            <source>EDGE_MAD</source>
            <translation>EDGE_MAD</translation>
        </message>
        <message>
            <source>GAUSS</source>
            <translation>GAUSS</translation>
        </message>
    </context>
    <context>
        <name>FilterSettingWidget</name>
        <message>
            <source>MEDIAN</source>
            <translation>MEDIAN</translation>
        </message>
        <message>
            <source>EDGE</source>
            <translation>EDGE</translation>
        </message>
        <message>
            <source>SPECKLE</source>
            <translation>SPECKLE</translation>
        </message>
        <message>
            <source>Param1</source>
            <translation>Param1</translation>
        </message>
        <message>
            <source>Param2</source>
            <translation>Param2</translation>
        </message>
        <message>
            <source>Param1:%1-%2 Param2:%3-%4</source>
            <translation>Param1:%1-%2 Param2:%3-%4</translation>
        </message>
        <message>
            <source>Param:%1-%2</source>
            <translation>Param:%1-%2</translation>
        </message>
        <message>
            <source>Param</source>
            <translation>Param</translation>
        </message>
        <message>
            <source>Amplitude</source>
            <translation>Amplitude</translation>
        </message>
        <message>
            <source>IR</source>
            <translation>IR</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>Error</translation>
        </message>
        <message>
            <source>Open filter failed!</source>
            <translation>Open filter failed!</translation>
        </message>
        <message>
            <source>Set hardware filter mode state failed!</source>
            <translation>Set hardware filter mode state failed!</translation>
        </message>
        <message>
            <source>Open veritcal flip failed!</source>
            <translation>Open veritcal flip failed!</translation>
        </message>
        <message>
            <source>Open horizontal mirror failed!</source>
            <translation>Open horizontal mirror failed!</translation>
        </message>
        <message>
            <source>Set Filter Failed!</source>
            <translation>Set Filter Failed!</translation>
        </message>
    </context>
    <context>
        <name>FilterSettingWidgetClass</name>
        <message>
            <source>Veritcal Flip</source>
            <translation>Veritcal Flip</translation>
        </message>
        <message>
            <source>Horizontal Mirror</source>
            <translation>Horizontal Mirror</translation>
        </message>
        <message>
            <source>Remove Depth Distortion</source>
            <translation>Remove Depth Distortion</translation>
        </message>
        <message>
            <source>Remove Point Cloud Distortion</source>
            <translation>Remove Point Cloud Distortion</translation>
        </message>
        <message>
            <source>Open the filter</source>
            <translation>Open the filter</translation>
        </message>
        <message>
            <source>Hardware Filter Mode</source>
            <translation>Hardware Filter Mode</translation>
        </message>
        <message>
            <source>●The open filter button is turned on, the filters in client server mode. 
●Hardware filtering is enabled, the filters in TR module board mode.</source>
            <translation>●The open filter button is turned on, the filters in client server mode. 
●Hardware filtering is enabled, the filters in TR module board mode.</translation>
        </message>
        <message>
            <source>FilterType</source>
            <translation>FilterType</translation>
        </message>
        <message>
            <source>Param1</source>
            <translation>Param1</translation>
        </message>
        <message>
            <source>Param2</source>
            <translation>Param2</translation>
        </message>
        <message>
            <source>Amplitude</source>
            <translation>Amplitude</translation>
        </message>
        <message>
            <source>Median</source>
            <translation>Median</translation>
        </message>
        <message>
            <source>Edge</source>
            <translation>Edge</translation>
        </message>
        <message>
            <source>Speckle</source>
            <translation>Speckle</translation>
        </message>
        <message>
            <source>Time</source>
            <translation>Time</translation>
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
        <name>GraphCloudWidgetClass</name>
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
            <source>center=</source>
            <translation>center=</translation>
        </message>
        <message>
            <source>stddev=</source>
            <translation>stddev=</translation>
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
        <name>MicroDeviceCardWidgetClass</name>
        <message>
            <source>MicroDeviceCardWidget</source>
            <translation>MicroDeviceCardWidget</translation>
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
        <message>
            <source>Error</source>
            <translation>Error</translation>
        </message>
        <message>
            <source>Import SDK Config failed!</source>
            <translation>Import SDK Config failed!</translation>
        </message>
        <message>
            <source>Export SDK Config failed!</source>
            <translation>Export SDK Config failed!</translation>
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
        <name>MicroParamCard</name>
        <message>
            <source>MEDIAN</source>
            <translation>MEDIAN</translation>
        </message>
        <message>
            <source>EDGE</source>
            <translation>EDGE</translation>
        </message>
        <message>
            <source>SPECKLE</source>
            <translation>SPECKLE</translation>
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
    <context>
        <name>ParameterSettingWidgetClass</name>
        <message>
            <source>Resolution:</source>
            <translation>Resolution:</translation>
        </message>
        <message>
            <source>Integral Time:</source>
            <translation>Integral Time:</translation>
        </message>
        <message>
            <source>Min Distance Range:</source>
            <translation>Min Distance Range:</translation>
        </message>
        <message>
            <source>Max Distance Range:</source>
            <translation>Max Distance Range:</translation>
        </message>
    </context>
    <context>
        <name>SaveRequestWatcher</name>
        <message>
            <source>%1 file(s) of this save could not be written to: %2</source>
            <translation>%1 file(s) of this save could not be written to: %2</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>Warning</translation>
        </message>
    </context>
    <context>
        <name>SaveSettingWidget</name>
        <message>
            <source>Info</source>
            <translation>Info</translation>
        </message>
        <message>
            <source>Please select an English directory</source>
            <translation>Please select an English directory</translation>
        </message>
    </context>
    <context>
        <name>SaveSettingWidgetClass</name>
        <message>
            <source>Frame:</source>
            <translation>Frame:</translation>
        </message>
        <message>
            <source>Depth</source>
            <translation>Depth</translation>
        </message>
        <message>
            <source>IR</source>
            <translation>IR</translation>
        </message>
        <message>
            <source>PointCloud</source>
            <translation>PointCloud</translation>
        </message>
        <message>
            <source>RGBD</source>
            <translation>RGBD</translation>
        </message>
        <message>
            <source>File Path:</source>
            <translation>File Path:</translation>
        </message>
        <message>
            <source>please select file path</source>
            <translation>please select file path</translation>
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
</TS>
