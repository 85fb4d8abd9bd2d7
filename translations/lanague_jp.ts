<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>MicroFoldWidget</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>No file selected!</source>
        <translation>ファイルが選択されていません！</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Currently saving</source>
        <translation>保存中です</translation>
    </message>
    <message>
        <source>Save SDK Config</source>
        <translation>SDK設定を保存</translation>
    </message>
    <message>
        <source>YAML (*.yaml)</source>
        <translation>YAML (*.yaml)</translation>
    </message>
    <message>
        <source>Start stream failed!</source>
        <translation>ストリームの開始に失敗しました！</translation>
    </message>
    <message>
        <source>Stop stream failed!</source>
        <translation>ストリームの停止に失敗しました！</translation>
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
        <translation>SDK設定をインポート</translation>
    </message>
    <message>
        <source>export SDK Config</source>
        <translation>SDK設定をエクスポート</translation>
    </message>
</context>
<context>
    <name>ModuleParamSettingWidget</name>
    <message>
        <source>Depth Save Setting</source>
        <translation>深度保存設定</translation>
    </message>
    <message>
        <source>RGB Save Setting</source>
        <translation>RGB保存設定</translation>
    </message>
    <message>
        <source>RGBD Save Setting</source>
        <translation>RGBD保存設定</translation>
    </message>
    <message>
        <source>Save Setting</source>
        <translation>保存設定</translation>
    </message>
    <message>
        <source>Parameter Setting</source>
        <translation>パラメータ設定</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>フィルタ</translation>
    </message>
    <message>
        <source>IR</source>
        <translation>IR</translation>
    </message>
    <message>
        <source>Depth Camera</source>
        <translation>深度カメラ</translation>
    </message>
    <message>
        <source>RGB Camera</source>
        <translation>RGBカメラ</translation>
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
