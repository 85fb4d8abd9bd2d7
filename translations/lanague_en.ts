<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
</TS>
