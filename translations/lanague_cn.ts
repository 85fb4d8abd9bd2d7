<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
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
</TS>
