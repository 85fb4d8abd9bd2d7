// The three translation files: the sources agree with each other and are finished, the compiled
// files in the resources carry every entry, each context translates, and widgets whose texts are
// translated at run time show them in the chosen language and follow a change of it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "DeviceInfoWidget.h"
#include "FilterCardAddWidget.h"
#include "FilterParamInfoList.h"
#include "FilterParamValueSetting.h"
#include "MicroParamCard.h"
#include "SettingPanelTestSupport.h"

#ifndef TAVIROLUMENA_TRANSLATIONS_DIR
#error "TAVIROLUMENA_TRANSLATIONS_DIR must name the folder of the .ts sources"
#endif

namespace {

// One translation under test: its source file, the compiled resource loaded at run time, and
// whether its texts differ from the source wording.
struct Language {
    const char* name;
    const char* source;    // in the source tree
    const char* resource;  // the compiled file the language switch loads
    bool translated;       // false: the file repeats the source wording
};

// English must stay first. It is the reference the other files are compared with, and the widget
// tests take entries 1 and 2 by index.
const Language kLanguages[] = {
    {"English", "lanague_en.ts", ":/MainFrame/lanague_en.qm", false},
    {"Chinese", "lanague_cn.ts", ":/MainFrame/lanague_cn.qm", true},
    {"Japanese", "lanague_jp.ts", ":/MainFrame/lanague_jp.qm", true},
};

// One message of a .ts file, identified by its context and source text.
struct TsEntry {
    QString context;
    QString source;
    QString translation;
    QString type;  // "unfinished", "obsolete", "vanished" or empty for a finished entry
};

// contexts keeps the file's order and any repeats, so the ordering check can spot both.
struct TsFile {
    QString error;  // empty when the file was read whole
    QStringList contexts;
    std::vector<TsEntry> entries;
};

// Walks the XML as a stream. Each name element sets the current context, each message starts a new
// entry in it, and the translation element completes the entry and appends it. A message without a
// translation element is never appended, and other elements, such as locations, are skipped whole.
TsFile ReadTs(const QString& path)
{
    TsFile ts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file gives an error and no entries, which the callers' asserts turn into a
        // failure before any entry is compared.
        ts.error = QStringLiteral("cannot open ") + path;
        return ts;
    }
    QXmlStreamReader xml(&file);
    QString context;
    TsEntry entry;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef tag = xml.name();
        // These containers hold nothing to read; stepping into them lets their children be met
        // next.
        if (tag == QLatin1String("TS") || tag == QLatin1String("context"))
            continue;
        if (tag == QLatin1String("name")) {
            context = xml.readElementText();
            ts.contexts << context;
        } else if (tag == QLatin1String("message")) {
            // Clears source, translation and type so nothing carries over from the previous
            // message.
            entry = TsEntry{context, {}, {}, {}};
        } else if (tag == QLatin1String("source")) {
            entry.source = xml.readElementText();
        } else if (tag == QLatin1String("translation")) {
            // The attribute must be read before readElementText, which moves the reader past the
            // start element that carries it.
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            entry.translation = xml.readElementText();
            ts.entries.push_back(entry);
        } else {
            // Skipping reads up to the matching end element, so text inside an unknown element is
            // never taken as a name or a source.
            xml.skipCurrentElement();
        }
    }
    // A parse error keeps the entries read so far but sets error, which every test asserts to be
    // empty.
    if (xml.hasError())
        ts.error =
            QStringLiteral("%1:%2: %3").arg(path).arg(xml.lineNumber()).arg(xml.errorString());
    return ts;
}

QString SourcePath(const Language& language)
{
    // The folder comes from the build as a string literal joined at compile time; the #error above
    // stops the build when it is not defined.
    return QStringLiteral(TAVIROLUMENA_TRANSLATIONS_DIR "/") + QLatin1String(language.source);
}

std::unique_ptr<QTranslator> LoadCompiled(const Language& language)
{
    auto translator = std::make_unique<QTranslator>();
    // A failed load and a file with no messages both return null, which every caller asserts
    // against.
    if (!translator->load(QLatin1String(language.resource)) || translator->isEmpty())
        return nullptr;
    return translator;
}

// Duplicates collapse in the set, so a set smaller than the entry list means some (context,
// source) pair occurs twice.
std::set<std::pair<QString, QString>> Keys(const TsFile& ts)
{
    std::set<std::pair<QString, QString>> keys;
    for (const TsEntry& e : ts.entries)
        keys.emplace(e.context, e.source);
    return keys;
}

bool HasHan(const QString& text)
{
    // Code points 0x4E00 to 0x9FFF, the main block of CJK ideographs, which both Chinese and
    // Japanese use.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

bool HasKana(const QString& text)
{
    // Code points 0x3040 to 0x30FF, the Hiragana and Katakana blocks, which Japanese uses and
    // Chinese does not.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x3040 && c.unicode() <= 0x30FF; });
}

}  // namespace

TEST(TranslationSources, AreFinishedSortedAndCarryTheSameEntries)
{
    // Read once as the reference entry set for every file, English itself included.
    const TsFile english = ReadTs(SourcePath(kLanguages[0]));
    ASSERT_TRUE(english.error.isEmpty()) << english.error.toStdString();
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const TsFile ts = ReadTs(SourcePath(language));
        ASSERT_TRUE(ts.error.isEmpty()) << ts.error.toStdString();

        // 170 to 190 entries for the texts the program was built with, plus the five that tell
        // of a refused configuration import or export and of a save whose files were not
        // written; one per (context, source), contexts once each and in order.
        EXPECT_GE(ts.entries.size(), 170u);
        EXPECT_LE(ts.entries.size(), 195u);
        EXPECT_EQ(ts.entries.size(), Keys(ts).size()) << "an entry appears twice";
        // Sorting and dropping repeats leaves the list unchanged only when it was already sorted
        // and unique: {B, A} becomes {A, B}, and {A, A} becomes {A}.
        QStringList sorted = ts.contexts;
        sorted.sort();
        sorted.removeDuplicates();
        EXPECT_EQ(sorted, ts.contexts) << "contexts out of order or repeated";
        // Compares sets, so the order of entries inside a context does not matter, but any entry
        // missing from or added to a file does.
        EXPECT_TRUE(Keys(english) == Keys(ts)) << "not the English file's entries";

        for (const TsEntry& e : ts.entries) {
            const std::string where = (e.context + " / " + e.source).toStdString();
            // Any type attribute marks the entry as not finished and fails it.
            EXPECT_TRUE(e.type.isEmpty()) << e.type.toStdString() << ": " << where;
            EXPECT_FALSE(e.translation.isEmpty()) << "empty: " << where;
            if (!language.translated) {
                EXPECT_EQ(e.source, e.translation) << "English repeats the source: " << where;
            }
        }
    }
}

TEST(TranslationResources, CarryEveryEntryOfTheirSource)
{
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const std::unique_ptr<QTranslator> translator = LoadCompiled(language);
        ASSERT_NE(nullptr, translator) << language.resource;
        const TsFile ts = ReadTs(SourcePath(language));
        ASSERT_TRUE(ts.error.isEmpty()) << ts.error.toStdString();
        for (const TsEntry& e : ts.entries) {
            // A missing entry comes back from translate as an empty string, and an entry compiled
            // from different text differs, so both fail here.
            EXPECT_EQ(e.translation, translator->translate(e.context.toUtf8().constData(),
                                                           e.source.toUtf8().constData()))
                << (e.context + " / " + e.source).toStdString();
        }
    }
}

// One text a user meets in each context. `translated`: Chinese and Japanese show their own
// wording (names and the product title stay as they are).
TEST(TranslationResources, EveryContextTranslates)
{
    struct Sample {
        const char* context;
        const char* source;
        bool translated;
    };
    // One sample per context, in the English file's context order. false marks texts that stay in
    // their source wording in every language.
    const Sample samples[] = {
        {"ControlBar", "Device removed", true},
        {"ControlBarClass", "RefreshDeviceList", true},
        {"DeviceInfoWidget", "Change IP Failed", true},
        {"DeviceInfoWidgetClass", "IP Address:", true},
        {"FilterCardAddWidget", "Add Filter", true},
        {"FilterParamValueSetting", "Filter Type", true},
        {"FilterSettingWidget", "Open filter failed!", true},
        {"FilterSettingWidgetClass", "Remove Depth Distortion", true},
        {"GraphCloudWidget", "Currently saving", true},
        {"GraphCloudWidgetClass", "display point cloud", true},
        {"GraphIRWidget", "Info", true},
        {"GraphIRWidgetClass", "save picture", true},
        {"GraphRGBDWidget", "Currently saving", true},
        {"GraphRGBDWidgetClass", "color bar", true},
        {"GraphRGBWidget", "Save failed,Please check save folder", true},
        {"GraphRGBWidgetClass", "   Time:", true},
        {"MainFrame", "Are you sure to exit", true},
        {"MainFrameClass", "Tavirolumena Viewer", false},
        {"MainViewClass", "MainView", true},
        {"MicroDeviceCardWidgetClass", "MicroDeviceCardWidget", true},
        {"MicroFoldWidget", "Start stream failed!", true},
        {"MicroFoldWidgetClass", "export SDK Config", true},
        {"MicroParamCard", "SPECKLE", true},
        {"ModuleParamSettingWidget", "RGBD Fusion", true},
        {"ModuleParamSettingWidgetClass", "ModuleParamSettingWidget", false},
        {"ParameterSettingWidgetClass", "Integral Time:", true},
        {"SaveRequestWatcher", "%1 file(s) of this save could not be written to: %2", true},
        {"SaveSettingWidget", "Please select an English directory", true},
        {"SaveSettingWidgetClass", "please select file path", true},
        {"ViewContainerWidget", "Save data failed!", true},
        {"ViewContainerWidgetClass", "CurrentLanguage", true},
    };

    // A context added to the files gets a sample here.
    QStringList sampled;
    for (const Sample& s : samples)
        sampled << QLatin1String(s.context);
    // The sampled contexts must equal the English file's contexts exactly and in order, so a
    // renamed or removed context also fails.
    EXPECT_EQ(ReadTs(SourcePath(kLanguages[0])).contexts, sampled);

    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const std::unique_ptr<QTranslator> translator = LoadCompiled(language);
        ASSERT_NE(nullptr, translator) << language.resource;
        for (const Sample& s : samples) {
            const QString source = QString::fromUtf8(s.source);
            const QString text = translator->translate(s.context, s.source);
            const std::string where = std::string(s.context) + " / " + s.source;
            // An empty result means the compiled file lacks the entry.
            ASSERT_FALSE(text.isEmpty()) << where;
            // English, and samples that keep their source wording, must come back unchanged.
            if (!language.translated || !s.translated) {
                EXPECT_EQ(source, text) << where;
                continue;
            }
            EXPECT_NE(source, text) << where;
            // Beyond differing from the English, the text must contain Han or Kana characters.
            EXPECT_TRUE(HasHan(text) || HasKana(text)) << where << " -> " << text.toStdString();
            if (QLatin1String(language.name) == QLatin1String("Chinese")) {
                // Kana in the Chinese file means Japanese text was put into it.
                EXPECT_FALSE(HasKana(text)) << "Japanese in the Chinese file: " << where;
            }
        }
    }
}

// --- widgets under an installed translation ----------------------------------------------------

class TranslatedWidgetTest : public panel_test::PanelTest,
                             public ::testing::WithParamInterface<Language> {
protected:
    // PanelTest sets up first so that the dialog recorder and the simulated devices exist. The
    // parameter's compiled file is loaded but not yet installed.
    void SetUp() override
    {
        PanelTest::SetUp();
        m_translator = LoadCompiled(GetParam());
        ASSERT_NE(nullptr, m_translator);
    }
    void TearDown() override
    {
        // Removing the translator before the base teardown keeps it from reaching later tests.
        Use(false);
        PanelTest::TearDown();
    }

    // Installs or removes the language as the switch does; the change reaches every widget.
    void Use(bool on)
    {
        // Makes repeated calls harmless, so the translator is never installed twice or removed
        // when it is not installed.
        if (on == m_installed)
            return;
        if (on)
            QCoreApplication::installTranslator(m_translator.get());
        else
            QCoreApplication::removeTranslator(m_translator.get());
        m_installed = on;
        // Delivers now the LanguageChange events that the install or removal posted to the
        // windows, so the widgets show the new texts before the test reads them.
        QCoreApplication::sendPostedEvents();
    }
    QString Tr(const char* context, const char* source) const
    {
        // The expected text comes straight from the compiled file, independent of what the widgets
        // do with it.
        return m_translator->translate(context, source);
    }

    std::unique_ptr<QTranslator> m_translator;
    bool m_installed = false;
};

TEST_P(TranslatedWidgetTest, DeviceInfoBoxesSpeakTheLanguage)
{
    DeviceInfoWidget panel;
    panel.show();
    Use(true);
    // An empty address field makes the button raise the error box instead of attempting an IP
    // change.
    panel.findChild<QLineEdit*>(QStringLiteral("lineEdit"))->clear();
    QTest::mouseClick(panel.findChild<QPushButton*>(QStringLiteral("pushButton")), Qt::LeftButton);
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ(Tr("DeviceInfoWidget", "Error"), m_dialogs.requests[0].title);
    EXPECT_EQ(Tr("DeviceInfoWidget", "Please input the ip address"), m_dialogs.requests[0].text);
    // Rules out a pass caused by a translation that merely repeats the English.
    EXPECT_NE(QStringLiteral("Please input the ip address"), m_dialogs.requests[0].text);
}

TEST_P(TranslatedWidgetTest, FilterNamesFollowTheLanguage)
{
    OpenCurrent(panel_test::kType1);
    FilterCardAddWidget cards(nullptr);
    // Names paired with filter ids; in this order SPECKLE sits at index 2.
    cards.SetFilterList(
        {{"MEDIAN", FILTER_MEDIAN}, {"EDGE", FILTER_EDGE}, {"SPECKLE", FILTER_SPECKLE}});
    cards.show();
    FilterParamValueSetting editor(nullptr);
    editor.SetFilterParamList(
        MakeFilterParamInfoList({{FILTER_MEDIAN, {3.f, 0.f}}, {FILTER_TIME, {3.f}}}));
    editor.show();
    auto* combo = cards.findChild<QComboBox*>(QStringLiteral("comboBox"));
    auto* types = editor.findChild<QComboBox*>(QStringLiteral("comboBox_filterType"));

    // A card made in the chosen language, and one made before it was chosen.
    cards.SetFilterCards({FILTER_EDGE});
    // Installed after the EDGE card exists, so that card must follow the change, while the SPECKLE
    // card is created already translated.
    Use(true);
    combo->setCurrentIndex(2);
    // An empty request list shows that the card was added without a refusal box.
    QTest::mouseClick(cards.findChild<QPushButton*>(QStringLiteral("pushButton")), Qt::LeftButton);
    ASSERT_TRUE(m_dialogs.requests.empty());
    std::map<QString, MicroParamCard*> byName;  // untranslated name -> card
    for (MicroParamCard* card : cards.findChildren<MicroParamCard*>())
        byName[card->GetType() == FILTER_EDGE ? QStringLiteral("EDGE")
                                              : QStringLiteral("SPECKLE")] = card;
    ASSERT_EQ(2u, byName.size());
    const auto label = [](MicroParamCard* card) {
        return card->findChild<QLabel*>(QStringLiteral("label"))->text();
    };

    EXPECT_EQ(Tr("FilterCardAddWidget", "SPECKLE"), combo->itemText(2));
    EXPECT_NE(QStringLiteral("SPECKLE"), combo->itemText(2));
    // The item's data stays the filter id whatever text is shown.
    EXPECT_EQ(FILTER_SPECKLE, combo->itemData(2).toInt());
    EXPECT_EQ(Tr("MicroParamCard", "SPECKLE"), label(byName["SPECKLE"]));
    EXPECT_EQ(Tr("MicroParamCard", "EDGE"), label(byName["EDGE"]));
    EXPECT_EQ(Tr("FilterParamValueSetting", "MEDIAN"), types->itemText(0));
    EXPECT_NE(QStringLiteral("MEDIAN"), types->itemText(0));
    EXPECT_EQ(QStringLiteral("TIME"), types->itemText(1)) << "a name without a translation";
    EXPECT_EQ(FILTER_TIME, types->itemData(1).toInt());

    // Removing the language must return every shown name to its source wording, both cards
    // included.
    Use(false);
    EXPECT_EQ(QStringLiteral("SPECKLE"), combo->itemText(2));
    EXPECT_EQ(QStringLiteral("SPECKLE"), label(byName["SPECKLE"]));
    EXPECT_EQ(QStringLiteral("EDGE"), label(byName["EDGE"]));
    EXPECT_EQ(QStringLiteral("MEDIAN"), types->itemText(0));
}

// English is left out: its texts repeat the source, so the inequality checks would fail for it.
INSTANTIATE_TEST_SUITE_P(Languages, TranslatedWidgetTest,
                         ::testing::Values(kLanguages[1], kLanguages[2]),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             // The language name becomes the suffix of each generated test name.
                             return std::string(info.param.name);
                         });
