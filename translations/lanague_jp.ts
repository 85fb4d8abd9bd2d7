<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>DeviceInfoWidgetClass</name>
    <message>
        <source>DeviceInfoWidget</source>
        <translation>デバイス情報</translation>
    </message>
    <message>
        <source>Product Name:</source>
        <translation>製品名：</translation>
    </message>
    <message>
        <source>TR5</source>
        <translation>TR5</translation>
    </message>
    <message>
        <source>Product Number:</source>
        <translation>製品番号：</translation>
    </message>
    <message>
        <source>2021061211</source>
        <translation>2021061211</translation>
    </message>
    <message>
        <source>Firmware Version:</source>
        <translation>ファームウェアバージョン：</translation>
    </message>
    <message>
        <source>v1.2.01</source>
        <translation>v1.2.01</translation>
    </message>
    <message>
        <source>TRViewer Version:</source>
        <translation>TRViewer バージョン：</translation>
    </message>
    <message>
        <source>SDK Version:</source>
        <translation>SDK バージョン：</translation>
    </message>
    <message>
        <source>IP Address:</source>
        <translation>IP アドレス：</translation>
    </message>
    <message>
        <source>192.168.1.100</source>
        <translation>192.168.1.100</translation>
    </message>
</context>
</TS>
