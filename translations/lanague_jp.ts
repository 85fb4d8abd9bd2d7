<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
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
        <name>DeviceInfoWidget</name>
        <message>
            <source>Error</source>
            <translation>エラー</translation>
        </message>
        <message>
            <source>Please input the ip address</source>
            <translation>IP アドレスを入力してください</translation>
        </message>
        <message>
            <source>Change IP Failed</source>
            <translation>IP アドレスの変更に失敗しました</translation>
        </message>
        <message>
            <source>Success</source>
            <translation>成功</translation>
        </message>
        <message>
            <source>Change IP Success</source>
            <translation>IP アドレスを変更しました</translation>
        </message>
    </context>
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
    <context>
        <name>FilterCardAddWidget</name>
        <message>
            <source>Add Filter</source>
            <translation>フィルタ追加</translation>
        </message>
        <message>
            <source>Filter List</source>
            <translation>フィルタ一覧</translation>
        </message>
        <message>
            <source>MEDIAN</source>
            <translation>メディアン</translation>
        </message>
        <message>
            <source>EDGE</source>
            <translation>エッジ</translation>
        </message>
        <message>
            <source>SPECKLE</source>
            <translation>スペックル</translation>
        </message>
        <message>
            <source>AMPLITUDE</source>
            <translation>振幅</translation>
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
            <translation>ガウス</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>エラー</translation>
        </message>
        <message>
            <source>Set Filter Failed!</source>
            <translation>フィルタの設定に失敗しました！</translation>
        </message>
    </context>
    <context>
        <name>FilterParamValueSetting</name>
        <message>
            <source>Filter Type</source>
            <translation>フィルタ種類</translation>
        </message>
        <message>
            <source>Filter Param 1</source>
            <translation>フィルタパラメータ1</translation>
        </message>
        <message>
            <source>Filter Param 2</source>
            <translation>フィルタパラメータ2</translation>
        </message>
        <message>
            <source>MEDIAN</source>
            <translation>メディアン</translation>
        </message>
        <message>
            <source>AMPLITUDE</source>
            <translation>振幅</translation>
        </message>
        <message>
            <source>EDGE</source>
            <translation>エッジ</translation>
        </message>
        <message>
            <source>SPECKLE</source>
            <translation>スペックル</translation>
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
            <translation>ガウス</translation>
        </message>
    </context>
    <context>
        <name>FilterSettingWidget</name>
        <message>
            <source>MEDIAN</source>
            <translation>メディアン</translation>
        </message>
        <message>
            <source>EDGE</source>
            <translation>エッジ</translation>
        </message>
        <message>
            <source>SPECKLE</source>
            <translation>スペックル</translation>
        </message>
        <message>
            <source>Param1</source>
            <translation>パラメータ1</translation>
        </message>
        <message>
            <source>Param2</source>
            <translation>パラメータ2</translation>
        </message>
        <message>
            <source>Param1:%1-%2 Param2:%3-%4</source>
            <translation>パラメータ1:%1-%2 パラメータ2:%3-%4</translation>
        </message>
        <message>
            <source>Param:%1-%2</source>
            <translation>パラメータ:%1-%2</translation>
        </message>
        <message>
            <source>Param</source>
            <translation>パラメータ</translation>
        </message>
        <message>
            <source>Amplitude</source>
            <translation>振幅</translation>
        </message>
        <message>
            <source>IR</source>
            <translation>IR</translation>
        </message>
        <message>
            <source>Error</source>
            <translation>エラー</translation>
        </message>
        <message>
            <source>Open filter failed!</source>
            <translation>フィルタの有効化に失敗しました！</translation>
        </message>
        <message>
            <source>Set hardware filter mode state failed!</source>
            <translation>ハードウェアフィルタモードの設定に失敗しました！</translation>
        </message>
        <message>
            <source>Open veritcal flip failed!</source>
            <translation>上下反転の設定に失敗しました！</translation>
        </message>
        <message>
            <source>Open horizontal mirror failed!</source>
            <translation>左右反転の設定に失敗しました！</translation>
        </message>
        <message>
            <source>Set Filter Failed!</source>
            <translation>フィルタの設定に失敗しました！</translation>
        </message>
    </context>
    <context>
        <name>FilterSettingWidgetClass</name>
        <message>
            <source>Veritcal Flip</source>
            <translation>上下反転</translation>
        </message>
        <message>
            <source>Horizontal Mirror</source>
            <translation>左右反転</translation>
        </message>
        <message>
            <source>Remove Depth Distortion</source>
            <translation>深度の歪み補正</translation>
        </message>
        <message>
            <source>Remove Point Cloud Distortion</source>
            <translation>点群の歪み補正</translation>
        </message>
        <message>
            <source>Open the filter</source>
            <translation>フィルタを有効化</translation>
        </message>
        <message>
            <source>Hardware Filter Mode</source>
            <translation>HWフィルタモード</translation>
        </message>
        <message>
            <source>●The open filter button is turned on, the filters in client server mode. 
●Hardware filtering is enabled, the filters in TR module board mode.</source>
            <translation>●フィルタを有効にすると、フィルタはクライアントサーバーモードで動作します。
●ハードウェアフィルタを有効にすると、フィルタはTRモジュール基板上で動作します。</translation>
        </message>
        <message>
            <source>FilterType</source>
            <translation>種類</translation>
        </message>
        <message>
            <source>Param1</source>
            <translation>パラメータ1</translation>
        </message>
        <message>
            <source>Param2</source>
            <translation>パラメータ2</translation>
        </message>
        <message>
            <source>Amplitude</source>
            <translation>振幅</translation>
        </message>
        <message>
            <source>Median</source>
            <translation>メディアン</translation>
        </message>
        <message>
            <source>Edge</source>
            <translation>エッジ</translation>
        </message>
        <message>
            <source>Speckle</source>
            <translation>スペックル</translation>
        </message>
        <message>
            <source>Time</source>
            <translation>時間</translation>
        </message>
    </context>
    <context>
        <name>GraphCloudWidget</name>
        <message>
            <source>Currently saving</source>
            <translation>保存中です</translation>
        </message>
        <message>
            <source>Info</source>
            <translation>情報</translation>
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
        <name>GraphCloudWidgetClass</name>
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
        <name>GraphIRWidget</name>
        <message>
            <source>Currently saving</source>
            <translation>保存中です</translation>
        </message>
        <message>
            <source>Info</source>
            <translation>情報</translation>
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
        <name>GraphIRWidgetClass</name>
        <message>
            <source>IR</source>
            <translation>IR</translation>
        </message>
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
            <translation>FPS:</translation>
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
        <name>GraphRGBDWidget</name>
        <message>
            <source>Currently saving</source>
            <translation>保存中です</translation>
        </message>
        <message>
            <source>Info</source>
            <translation>情報</translation>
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
            <translation>FPS:</translation>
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
            <translation>FPS:</translation>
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
        <name>MicroDeviceCardWidgetClass</name>
        <message>
            <source>MicroDeviceCardWidget</source>
            <translation>デバイスカード</translation>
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
        <message>
            <source>Error</source>
            <translation>エラー</translation>
        </message>
        <message>
            <source>Import SDK Config failed!</source>
            <translation>SDK設定のインポートに失敗しました！</translation>
        </message>
        <message>
            <source>Export SDK Config failed!</source>
            <translation>SDK設定のエクスポートに失敗しました！</translation>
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
        <name>MicroParamCard</name>
        <message>
            <source>MEDIAN</source>
            <translation>メディアン</translation>
        </message>
        <message>
            <source>EDGE</source>
            <translation>エッジ</translation>
        </message>
        <message>
            <source>SPECKLE</source>
            <translation>スペックル</translation>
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
    <context>
        <name>ParameterSettingWidgetClass</name>
        <message>
            <source>Resolution:</source>
            <translation>解像度：</translation>
        </message>
        <message>
            <source>Integral Time:</source>
            <translation>積分時間：</translation>
        </message>
        <message>
            <source>Min Distance Range:</source>
            <translation>最小距離範囲：</translation>
        </message>
        <message>
            <source>Max Distance Range:</source>
            <translation>最大距離範囲：</translation>
        </message>
    </context>
    <context>
        <name>SaveRequestWatcher</name>
        <message>
            <source>%1 file(s) of this save could not be written to: %2</source>
            <translation>今回の保存で %1 個のファイルを書き込めませんでした：%2</translation>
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
            <translation>情報</translation>
        </message>
        <message>
            <source>Please select an English directory</source>
            <translation>英字のみのフォルダを選択してください</translation>
        </message>
    </context>
    <context>
        <name>SaveSettingWidgetClass</name>
        <message>
            <source>Frame:</source>
            <translation>枚数：</translation>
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
            <translation>点群</translation>
        </message>
        <message>
            <source>RGBD</source>
            <translation>RGBD</translation>
        </message>
        <message>
            <source>File Path:</source>
            <translation>保存先：</translation>
        </message>
        <message>
            <source>please select file path</source>
            <translation>保存先を選択してください</translation>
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
</TS>
