<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
</TS>
