<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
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
        <translation>メインビュー</translation>
    </message>
</context>
<context>
    <name>MainFrame</name>
    <message>
        <source>Quit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>Are you sure to exit</source>
        <translation>終了してもよろしいですか？</translation>
    </message>
</context>
<context>
    <name>ControlBarClass</name>
    <message>
        <source>ControlBar</source>
        <translation>デバイスバー</translation>
    </message>
    <message>
        <source>DeviceList</source>
        <translation>デバイス一覧</translation>
    </message>
    <message>
        <source>ParamSetting</source>
        <translation>パラメータ設定</translation>
    </message>
    <message>
        <source>RefreshDeviceList</source>
        <translation>デバイス一覧を更新</translation>
    </message>
</context>
<context>
    <name>ControlBar</name>
    <message>
        <source>Info</source>
        <translation>情報</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Refreshing device list, please wait</source>
        <translation>デバイス一覧を更新しています。お待ちください</translation>
    </message>
    <message>
        <source>Please close the data stream before refreshing the device</source>
        <translation>デバイスを更新する前にデータストリームを停止してください</translation>
    </message>
    <message>
        <source>Please select a camera first</source>
        <translation>先にカメラを選択してください</translation>
    </message>
    <message>
        <source>Device removed</source>
        <translation>デバイスが取り外されました</translation>
    </message>
    <message>
        <source>Please wait until the firmware update has finished</source>
        <translation>ファームウェアの更新が終わるまでお待ちください</translation>
    </message>
</context>
<context>
    <name>MicroDeviceCardWidgetClass</name>
    <message>
        <source>MicroDeviceCardWidget</source>
        <translation>デバイスカード</translation>
    </message>
</context>
<context>
    <name>ViewContainerWidgetClass</name>
    <message>
        <source>ViewContainerWidget</source>
        <translation>ビューコンテナ</translation>
    </message>
    <message>
        <source>SyncTime</source>
        <translation>時刻同期</translation>
    </message>
    <message>
        <source>CurrentLanguage</source>
        <translation>現在の言語</translation>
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
        <translation>エラー</translation>
    </message>
    <message>
        <source>Save data failed!</source>
        <translation>データの保存に失敗しました！</translation>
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
