<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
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
        <translation>  時間:</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>解像度:</translation>
    </message>
    <message>
        <source>FPS:</source>
        <translation>フレームレート:</translation>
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
        <translation>奥行画像を表示</translation>
    </message>
    <message>
        <source>display point cloud</source>
        <translation>ポイントクラウドを表示</translation>
    </message>
    <message>
        <source>color bar</source>
        <translation>デプスカラーバー</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>info</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>save picture</source>
        <translation>画像を保存</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>終了</translation>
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
        <translation>警告</translation>
    </message>
    <message>
        <source>Save failed,Please check save folder</source>
        <translation>保存に失敗しました，保存フォルダを確認してください</translation>
    </message>
</context>
<context>
    <name>GraphIRWidgetClass</name>
    <message>
        <source>  Time:</source>
        <translation>  時刻:</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>解像度:</translation>
    </message>
    <message>
        <source>FPS:</source>
        <translation>フレームレート:</translation>
    </message>
    <message>
        <source>save picture</source>
        <translation>画像を保存</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>一時停止</translation>
    </message>
    <message>
        <source>info</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>GraphIRWidget</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Save failed,Please check save folder</source>
        <translation>保存できませんでした,保存先フォルダを確認してください</translation>
    </message>
</context>
<context>
    <name>GraphRGBDWidgetClass</name>
    <message>
        <source>  Time:</source>
        <translation>  時刻:</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>解像度:</translation>
    </message>
    <message>
        <source>FPS:</source>
        <translation>フレームレート:</translation>
    </message>
    <message>
        <source>display depth chart</source>
        <translation>深度画像を表示</translation>
    </message>
    <message>
        <source>display point cloud</source>
        <translation>点群を表示</translation>
    </message>
    <message>
        <source>color bar</source>
        <translation>カラーバー</translation>
    </message>
    <message>
        <source>save picture</source>
        <translation>画像を保存</translation>
    </message>
    <message>
        <source>info</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>一時停止</translation>
    </message>
</context>
<context>
    <name>GraphRGBDWidget</name>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Save failed,Please check save folder</source>
        <translation>保存できませんでした,保存先フォルダを確認してください</translation>
    </message>
</context>
<context>
    <name>GraphRGBWidgetClass</name>
    <message>
        <source>   Time:</source>
        <translation>   時刻:</translation>
    </message>
    <message>
        <source>Resolution:</source>
        <translation>解像度:</translation>
    </message>
    <message>
        <source>FPS:</source>
        <translation>フレームレート:</translation>
    </message>
    <message>
        <source>save picture</source>
        <translation>画像を保存</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>一時停止</translation>
    </message>
    <message>
        <source>info</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>exit</source>
        <translation>閉じる</translation>
    </message>
</context>
<context>
    <name>GraphRGBWidget</name>
    <message>
        <source>Currently saving</source>
        <translation>保存中です</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>お知らせ</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Save failed,Please check save folder</source>
        <translation>保存できませんでした,保存先フォルダを確認してください</translation>
    </message>
</context>
</TS>
