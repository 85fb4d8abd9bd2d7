<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
        <name>DeviceInfoWidget</name>
        <message>
            <source>Error</source>
            <translation>错误</translation>
        </message>
        <message>
            <source>Please input the ip address</source>
            <translation>请输入 IP 地址</translation>
        </message>
        <message>
            <source>Change IP Failed</source>
            <translation>修改 IP 失败</translation>
        </message>
        <message>
            <source>Success</source>
            <translation>成功</translation>
        </message>
        <message>
            <source>Change IP Success</source>
            <translation>修改 IP 成功</translation>
        </message>
    </context>
    <context>
        <name>DeviceInfoWidgetClass</name>
        <message>
            <source>DeviceInfoWidget</source>
            <translation>设备信息</translation>
        </message>
        <message>
            <source>Product Name:</source>
            <translation>产品名称：</translation>
        </message>
        <message>
            <source>TR5</source>
            <translation>TR5</translation>
        </message>
        <message>
            <source>Product Number:</source>
            <translation>产品序列号：</translation>
        </message>
        <message>
            <source>2021061211</source>
            <translation>2021061211</translation>
        </message>
        <message>
            <source>Firmware Version:</source>
            <translation>固件版本：</translation>
        </message>
        <message>
            <source>v1.2.01</source>
            <translation>v1.2.01</translation>
        </message>
        <message>
            <source>TRViewer Version:</source>
            <translation>TRViewer 版本：</translation>
        </message>
        <message>
            <source>SDK Version:</source>
            <translation>SDK 版本：</translation>
        </message>
        <message>
            <source>IP Address:</source>
            <translation>IP 地址：</translation>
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
            <translation>添加滤波</translation>
        </message>
        <message>
            <source>Filter List</source>
            <translation>滤波列表</translation>
        </message>
        <message>
            <source>MEDIAN</source>
            <translation>中值</translation>
        </message>
        <message>
            <source>EDGE</source>
            <translation>边缘</translation>
        </message>
        <message>
            <source>SPECKLE</source>
            <translation>斑点</translation>
        </message>
        <message>
            <source>AMPLITUDE</source>
            <translation>幅值</translation>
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
            <translation>高斯</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>错误</translation>
        </message>
        <message>
            <source>Set Filter Failed!</source>
            <translation>设置滤波失败！</translation>
        </message>
    </context>
    <context>
        <name>FilterParamValueSetting</name>
        <message>
            <source>Filter Type</source>
            <translation>滤波类型</translation>
        </message>
        <message>
            <source>Filter Param 1</source>
            <translation>滤波参数1</translation>
        </message>
        <message>
            <source>Filter Param 2</source>
            <translation>滤波参数2</translation>
        </message>
        <message>
            <source>MEDIAN</source>
            <translation>中值</translation>
        </message>
        <message>
            <source>AMPLITUDE</source>
            <translation>幅值</translation>
        </message>
        <message>
            <source>EDGE</source>
            <translation>边缘</translation>
        </message>
        <message>
            <source>SPECKLE</source>
            <translation>斑点</translation>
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
            <translation>高斯</translation>
        </message>
    </context>
    <context>
        <name>FilterSettingWidget</name>
        <message>
            <source>MEDIAN</source>
            <translation>中值</translation>
        </message>
        <message>
            <source>EDGE</source>
            <translation>边缘</translation>
        </message>
        <message>
            <source>SPECKLE</source>
            <translation>斑点</translation>
        </message>
        <message>
            <source>Param1</source>
            <translation>参数1</translation>
        </message>
        <message>
            <source>Param2</source>
            <translation>参数2</translation>
        </message>
        <message>
            <source>Param1:%1-%2 Param2:%3-%4</source>
            <translation>参数1:%1-%2 参数2:%3-%4</translation>
        </message>
        <message>
            <source>Param:%1-%2</source>
            <translation>参数:%1-%2</translation>
        </message>
        <message>
            <source>Param</source>
            <translation>参数</translation>
        </message>
        <message>
            <source>Amplitude</source>
            <translation>幅值</translation>
        </message>
        <message>
            <source>IR</source>
            <translation>IR</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>错误</translation>
        </message>
        <message>
            <source>Open filter failed!</source>
            <translation>开启滤波失败！</translation>
        </message>
        <message>
            <source>Set hardware filter mode state failed!</source>
            <translation>设置硬件滤波模式失败！</translation>
        </message>
        <message>
            <source>Open veritcal flip failed!</source>
            <translation>开启垂直翻转失败！</translation>
        </message>
        <message>
            <source>Open horizontal mirror failed!</source>
            <translation>开启水平镜像失败！</translation>
        </message>
        <message>
            <source>Set Filter Failed!</source>
            <translation>设置滤波失败！</translation>
        </message>
    </context>
    <context>
        <name>FilterSettingWidgetClass</name>
        <message>
            <source>Veritcal Flip</source>
            <translation>垂直翻转</translation>
        </message>
        <message>
            <source>Horizontal Mirror</source>
            <translation>水平镜像</translation>
        </message>
        <message>
            <source>Remove Depth Distortion</source>
            <translation>深度去畸变</translation>
        </message>
        <message>
            <source>Remove Point Cloud Distortion</source>
            <translation>点云去畸变</translation>
        </message>
        <message>
            <source>Open the filter</source>
            <translation>开启滤波</translation>
        </message>
        <message>
            <source>Hardware Filter Mode</source>
            <translation>硬件滤波模式</translation>
        </message>
        <message>
            <source>●The open filter button is turned on, the filters in client server mode. 
●Hardware filtering is enabled, the filters in TR module board mode.</source>
            <translation>●开启滤波按钮后，滤波在客户端服务模式下运行。
●开启硬件滤波后，滤波在TR模组板上运行。</translation>
        </message>
        <message>
            <source>FilterType</source>
            <translation>滤波类型</translation>
        </message>
        <message>
            <source>Param1</source>
            <translation>参数1</translation>
        </message>
        <message>
            <source>Param2</source>
            <translation>参数2</translation>
        </message>
        <message>
            <source>Amplitude</source>
            <translation>幅值</translation>
        </message>
        <message>
            <source>Median</source>
            <translation>中值</translation>
        </message>
        <message>
            <source>Edge</source>
            <translation>边缘</translation>
        </message>
        <message>
            <source>Speckle</source>
            <translation>斑点</translation>
        </message>
        <message>
            <source>Time</source>
            <translation>时域</translation>
        </message>
    </context>
    <context>
        <name>GraphCloudWidget</name>
        <message>
            <source>Currently saving</source>
            <translation>正在保存</translation>
        </message>
        <message>
            <source>Info</source>
            <translation>信息</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>警告</translation>
        </message>
        <message>
            <source>Save failed,Please check save folder</source>
            <translation>保存失败,请检查保存文件夹</translation>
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
            <translation>  时间:</translation>
        </message>
        <message>
            <source>Resolution:</source>
            <translation>分辨率:</translation>
        </message>
        <message>
            <source>FPS:</source>
            <translation>帧率:</translation>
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
            <translation>显示深度图</translation>
        </message>
        <message>
            <source>display point cloud</source>
            <translation>显示点云</translation>
        </message>
        <message>
            <source>color bar</source>
            <translation>深度色彩比对</translation>
        </message>
        <message>
            <source>stop</source>
            <translation>停止</translation>
        </message>
        <message>
            <source>info</source>
            <translation>信息</translation>
        </message>
        <message>
            <source>save picture</source>
            <translation>保存图片</translation>
        </message>
        <message>
            <source>exit</source>
            <translation>退出</translation>
        </message>
    </context>
    <context>
        <name>GraphIRWidget</name>
        <message>
            <source>Currently saving</source>
            <translation>正在保存中</translation>
        </message>
        <message>
            <source>Info</source>
            <translation>提示</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>警告</translation>
        </message>
        <message>
            <source>Save failed,Please check save folder</source>
            <translation>保存失败,请检查保存目录</translation>
        </message>
    </context>
    <context>
        <name>GraphIRWidgetClass</name>
        <message>
            <source>IR</source>
            <translation>红外</translation>
        </message>
        <message>
            <source>  Time:</source>
            <translation>  时间:</translation>
        </message>
        <message>
            <source>Resolution:</source>
            <translation>分辨率:</translation>
        </message>
        <message>
            <source>FPS:</source>
            <translation>帧速率:</translation>
        </message>
        <message>
            <source>save picture</source>
            <translation>保存画面</translation>
        </message>
        <message>
            <source>stop</source>
            <translation>暂停</translation>
        </message>
        <message>
            <source>info</source>
            <translation>信息</translation>
        </message>
        <message>
            <source>exit</source>
            <translation>关闭</translation>
        </message>
    </context>
    <context>
        <name>GraphRGBDWidget</name>
        <message>
            <source>Currently saving</source>
            <translation>正在保存中</translation>
        </message>
        <message>
            <source>Info</source>
            <translation>提示</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>警告</translation>
        </message>
        <message>
            <source>Save failed,Please check save folder</source>
            <translation>保存失败,请检查保存目录</translation>
        </message>
    </context>
    <context>
        <name>GraphRGBDWidgetClass</name>
        <message>
            <source>  Time:</source>
            <translation>  时间:</translation>
        </message>
        <message>
            <source>Resolution:</source>
            <translation>分辨率:</translation>
        </message>
        <message>
            <source>FPS:</source>
            <translation>帧速率:</translation>
        </message>
        <message>
            <source>display depth chart</source>
            <translation>显示深度图</translation>
        </message>
        <message>
            <source>display point cloud</source>
            <translation>显示点云</translation>
        </message>
        <message>
            <source>color bar</source>
            <translation>深度色标</translation>
        </message>
        <message>
            <source>save picture</source>
            <translation>保存画面</translation>
        </message>
        <message>
            <source>info</source>
            <translation>信息</translation>
        </message>
        <message>
            <source>stop</source>
            <translation>暂停</translation>
        </message>
    </context>
    <context>
        <name>GraphRGBWidget</name>
        <message>
            <source>Currently saving</source>
            <translation>正在保存中</translation>
        </message>
        <message>
            <source>Info</source>
            <translation>提示</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>警告</translation>
        </message>
        <message>
            <source>Save failed,Please check save folder</source>
            <translation>保存失败,请检查保存目录</translation>
        </message>
    </context>
    <context>
        <name>GraphRGBWidgetClass</name>
        <message>
            <source>   Time:</source>
            <translation>   时间:</translation>
        </message>
        <message>
            <source>Resolution:</source>
            <translation>分辨率:</translation>
        </message>
        <message>
            <source>FPS:</source>
            <translation>帧速率:</translation>
        </message>
        <message>
            <source>save picture</source>
            <translation>保存画面</translation>
        </message>
        <message>
            <source>stop</source>
            <translation>暂停</translation>
        </message>
        <message>
            <source>info</source>
            <translation>信息</translation>
        </message>
        <message>
            <source>exit</source>
            <translation>关闭</translation>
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
        <name>MicroDeviceCardWidgetClass</name>
        <message>
            <source>MicroDeviceCardWidget</source>
            <translation>设备卡片</translation>
        </message>
    </context>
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
        <message>
            <source>Error</source>
            <translation>错误</translation>
        </message>
        <message>
            <source>Import SDK Config failed!</source>
            <translation>导入SDK配置失败！</translation>
        </message>
        <message>
            <source>Export SDK Config failed!</source>
            <translation>导出SDK配置失败！</translation>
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
        <name>MicroParamCard</name>
        <message>
            <source>MEDIAN</source>
            <translation>中值</translation>
        </message>
        <message>
            <source>EDGE</source>
            <translation>边缘</translation>
        </message>
        <message>
            <source>SPECKLE</source>
            <translation>斑点</translation>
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
    <context>
        <name>ParameterSettingWidgetClass</name>
        <message>
            <source>Resolution:</source>
            <translation>分辨率：</translation>
        </message>
        <message>
            <source>Integral Time:</source>
            <translation>积分时间：</translation>
        </message>
        <message>
            <source>Min Distance Range:</source>
            <translation>最小距离范围：</translation>
        </message>
        <message>
            <source>Max Distance Range:</source>
            <translation>最大距离范围：</translation>
        </message>
    </context>
    <context>
        <name>SaveRequestWatcher</name>
        <message>
            <source>%1 file(s) of this save could not be written to: %2</source>
            <translation>本次保存有 %1 个文件未能写入：%2</translation>
        </message>
        <message>
            <source>Warning</source>
            <translation>警告</translation>
        </message>
    </context>
    <context>
        <name>SaveSettingWidget</name>
        <message>
            <source>Info</source>
            <translation>提示</translation>
        </message>
        <message>
            <source>Please select an English directory</source>
            <translation>请选择英文路径</translation>
        </message>
    </context>
    <context>
        <name>SaveSettingWidgetClass</name>
        <message>
            <source>Frame:</source>
            <translation>帧数：</translation>
        </message>
        <message>
            <source>Depth</source>
            <translation>深度</translation>
        </message>
        <message>
            <source>IR</source>
            <translation>IR</translation>
        </message>
        <message>
            <source>PointCloud</source>
            <translation>点云</translation>
        </message>
        <message>
            <source>RGBD</source>
            <translation>RGBD</translation>
        </message>
        <message>
            <source>File Path:</source>
            <translation>保存路径：</translation>
        </message>
        <message>
            <source>please select file path</source>
            <translation>请选择保存路径</translation>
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
</TS>
