<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
