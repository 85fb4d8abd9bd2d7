// Switching the language as a user does, with the real combo box under the views: the window,
// an open view, the settings column, the device cards and the message boxes follow; Chinese and
// Japanese come out as glyphs of an installed font; English comes back whole.
#include "FlowSupport.h"

#include <QGlyphRun>
#include <QTextLayout>

using namespace e2e;

namespace {

class LanguageScenario : public FlowTest {
protected:
    void PickLanguage(int index) { Choose(Find<QComboBox>("comboBox"), index); }

    // True when every character of `text` has a real glyph in `font` or its fallbacks: none is
    // drawn as the empty box of a missing glyph.
    static bool RendersAsGlyphs(const QString& text, const QFont& font)
    {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (quint32 index : run.glyphIndexes()) {
                if (index == 0)
                    return false;
                ++glyphs;
            }
        }
        return glyphs > 0;
    }

    static bool HasCjk(const QString& text)
    {
        for (const QChar c : text) {
            const ushort u = c.unicode();
            if ((u >= 0x3040 && u <= 0x30FF) || (u >= 0x4E00 && u <= 0x9FFF) ||
                (u >= 0xFF00 && u <= 0xFFEF))
                return true;
        }
        return false;
    }

    QLabel* ViewLabel(GraphWidgetBase* view, const char* name)
    {
        auto* label = view ? view->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(nullptr, label) << name;
        return label;
    }
};

// One text a user sees, where it is, and the entry that translates it.
struct Shown {
    QWidget* widget;
    QString (*read)(QWidget*);
    const char* context;
    const char* source;
};

QString LabelText(QWidget* w)
{
    return static_cast<QLabel*>(w)->text();
}
QString ButtonText(QWidget* w)
{
    return static_cast<QPushButton*>(w)->text();
}
QString FirstTab(QWidget* w)
{
    return static_cast<QTabWidget*>(w)->tabText(0);
}
QString SecondTab(QWidget* w)
{
    return static_cast<QTabWidget*>(w)->tabText(1);
}

}  // namespace

TEST_F(LanguageScenario, ChineseJapaneseAndBackRetranslateWindowViewColumnAndCards)
{
    StartWithDefaultCameras();
    MicroDeviceCardWidget* dualCard = Cards()[1];
    ASSERT_EQ(QStringLiteral("TR7 Dual"), Text(dualCard, "label_deviceName"));
    OpenParameterTab();
    // The bar's labels first: the views have labels of the same names.
    std::vector<Shown> shown = {
        {Find<QPushButton>("pBtn_refresh_device"), ButtonText, "ControlBarClass",
         "RefreshDeviceList"},
        {Find<QTabWidget>("tabWidget"), FirstTab, "ControlBarClass", "DeviceList"},
        {Find<QTabWidget>("tabWidget"), SecondTab, "ControlBarClass", "ParamSetting"},
        {Find<QLabel>("label_2"), LabelText, "ViewContainerWidgetClass", "SyncTime"},
        {Find<QLabel>("label"), LabelText, "ViewContainerWidgetClass", "CurrentLanguage"},
    };
    ClickSwitch(QStringLiteral("Depth Camera"));
    GraphWidgetBase* depthView = View(kTr9Max, GRAPH_TYPE_DEPTH);
    ASSERT_NE(nullptr, depthView);
    MicroFoldWidget* depthSection = Section(QStringLiteral("Depth Camera"));
    SaveSettingWidget* savePanel = SavePanel("DepthSaveMicroFold");
    ASSERT_TRUE(depthSection && savePanel);
    shown.insert(shown.end(), {
                                  {ViewLabel(depthView, "label_frame"), LabelText,
                                   "GraphCloudWidgetClass", "Resolution:"},
                                  {depthSection->findChild<QLabel*>(QStringLiteral("label_title")),
                                   LabelText, "ModuleParamSettingWidget", "Depth Camera"},
                                  {savePanel->findChild<QLabel*>(QStringLiteral("label_file_path")),
                                   LabelText, "SaveSettingWidgetClass", "File Path:"},
                                  {Column()->findChild<QLabel*>(QStringLiteral("label_pro_name")),
                                   LabelText, "DeviceInfoWidgetClass", "Product Name:"},
                              });
    for (const Shown& s : shown) {
        ASSERT_NE(nullptr, s.widget) << s.source;
        ASSERT_EQ(QString::fromUtf8(s.source), s.read(s.widget)) << "no translator at start";
    }

    struct Case {
        int index;
        const char* name;
        const char* dualCardName;
    };
    for (const Case& c : {Case{1, "Chinese", "TR7 Dual"}, Case{2, "Japanese", "Twinlens BSC Dual"},
                          Case{0, "English", "TR7 Dual"}}) {
        SCOPED_TRACE(c.name);
        PickLanguage(c.index);
        EXPECT_EQ(c.index, g_languageIndex);
        for (const Shown& s : shown) {
            const QString expected = QCoreApplication::translate(s.context, s.source);
            const QString seen = s.read(s.widget);
            EXPECT_EQ(expected, seen) << s.context << " " << s.source;
            if (c.index == 0) {
                EXPECT_EQ(QString::fromUtf8(s.source), seen);
            } else {
                EXPECT_TRUE(HasCjk(seen)) << s.source << " shows " << seen.toStdString();
                EXPECT_TRUE(RendersAsGlyphs(seen, s.widget->font())) << seen.toStdString();
            }
        }
        EXPECT_EQ(QString::fromLatin1(c.dualCardName), Text(dualCard, "label_deviceName"));
        EXPECT_EQ(QStringLiteral("SN:SIMTR7D0001"), Text(dualCard, "label_serialNum"));

        // The column is filled again when a stream starts, and re-sends the language: the pick
        // stays, and a view opened now speaks it from the start.
        ClickSwitch(QStringLiteral("IR"));
        GraphWidgetBase* irView = View(kTr9Max, GRAPH_TYPE_IR);
        ASSERT_NE(nullptr, irView);
        EXPECT_EQ(c.index, Find<QComboBox>("comboBox")->currentIndex());
        EXPECT_EQ(c.index, g_languageIndex);
        EXPECT_EQ(QCoreApplication::translate("GraphIRWidgetClass", "Resolution:"),
                  ViewLabel(irView, "label_frame")->text());
        EXPECT_EQ(QCoreApplication::translate("ModuleParamSettingWidget", "Depth Camera"),
                  depthSection->findChild<QLabel*>(QStringLiteral("label_title"))->text());

        // A refused refresh tells the user in the chosen language.
        m_dialogs.requests.clear();
        QTest::mouseClick(Find<QPushButton>("pBtn_refresh_device"), Qt::LeftButton);
        ASSERT_EQ(1u, m_dialogs.requests.size());
        EXPECT_EQ(QCoreApplication::translate(
                      "ControlBar", "Please close the data stream before refreshing the device"),
                  m_dialogs.requests[0].text);
        if (c.index != 0) {
            EXPECT_TRUE(HasCjk(m_dialogs.requests[0].text));
        }

        ClickSwitch(QStringLiteral("IR"));  // back to depth alone for the next language
        ASSERT_EQ(nullptr, View(kTr9Max, GRAPH_TYPE_IR));
    }
    EXPECT_TRUE(ShowsNewFrames(depthView)) << "the view streamed through every switch";
}
