// The column as a user sees it in the main window: the program's font and style sheet, the left
// column's real width, each language. Every caption must fit the space it is given, rows must not
// overlap, and every stream switch must be reachable. Set COLUMN_SHOTS_DIR to keep the pictures.
#include "ColumnTestSupport.h"

#include "AppStartup.h"
#include "ApplyStyleSheet.h"
#include "MicroFoldWidget.h"
#include "ModuleParamSettingWidget.h"
#include "SaveSettingWidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>

#include <tuple>

using namespace column_test;

namespace {

// The left column of the main window: 370 pixels wide, a tab widget at least as wide, and the
// parameter tab's layout keeping 5 pixels free on the right.
constexpr int kBarWidth = 370;
constexpr int kBarHeight = 766;

struct Look {
    const char* name;
    const char* translation;  // empty: the source texts
};

const Look kLooks[] = {
    {"en", ""}, {"cn", ":/MainFrame/lanague_cn.qm"}, {"jp", ":/MainFrame/lanague_jp.qm"}};

class ColumnLookTest : public ColumnFixture,
                       public ::testing::WithParamInterface<std::tuple<uint32_t, int>> {
protected:
    void SetUp() override
    {
        ColumnFixture::SetUp();
        m_font = QApplication::font();
        QApplication::setFont(ApplicationFont());
        ApplyStyleSheet(QStringLiteral(":/QSS/QSS/stylesheet.qss"));
    }

    // Switches the language as the program does: the widgets retranslate themselves on the
    // change event.
    void Translate()
    {
        const Look& look = kLooks[std::get<1>(GetParam())];
        if (*look.translation) {
            ASSERT_TRUE(m_translator.load(QString::fromLatin1(look.translation)));
            QApplication::installTranslator(&m_translator);
            QApplication::processEvents();
        }
    }

    void TearDown() override
    {
        QApplication::removeTranslator(&m_translator);
        qApp->setStyleSheet(QString());
        QApplication::setFont(m_font);
        ColumnFixture::TearDown();
    }

    QFont m_font;
    QTranslator m_translator;
};

// The section whose title bar shows `title` in the current language.
MicroFoldWidget* SectionTitled(QWidget* column, const char* source)
{
    const QString title = QCoreApplication::translate("ModuleParamSettingWidget", source);
    for (MicroFoldWidget* section : column->findChildren<MicroFoldWidget*>()) {
        auto* label = section->findChild<QLabel*>(QStringLiteral("label_title"));
        if (label && label->text() == title && label->parentWidget()->parentWidget() == section)
            return section;
    }
    return nullptr;
}

void Click(MicroFoldWidget* section, const char* button)
{
    ASSERT_NE(nullptr, section);
    QTest::mouseClick(section->findChild<QPushButton*>(QString::fromLatin1(button)),
                      Qt::LeftButton);
}

// Whether the widget and all its ancestors up to `top` are shown.
bool ShownUpTo(const QWidget* widget, const QWidget* top)
{
    for (const QWidget* w = widget; w && w != top; w = w->parentWidget())
        if (w->isHidden())
            return false;
    return true;
}

// The part of the widget's rectangle that its ancestors up to `top` leave visible, in the
// widget's own coordinates.
QRect VisiblePart(const QWidget* widget, const QWidget* top)
{
    QRect visible = widget->rect();
    QPoint offset;
    for (const QWidget* w = widget; w && w != top; w = w->parentWidget()) {
        offset += w->pos();
        const QWidget* parent = w->parentWidget();
        if (parent)
            visible &= parent->rect().translated(-offset);
    }
    return visible;
}

// Every caption (label or check box text) that is shown needs its size hint, and the whole of it
// must be left visible by the widgets it sits in; shown siblings of a layout must not overlap.
void ExpectReadable(QWidget* column, QWidget* contents, const std::string& phase)
{
    QApplication::processEvents();
    for (MicroFoldWidget* section : column->findChildren<MicroFoldWidget*>()) {
        if (!ShownUpTo(section, contents))
            continue;
        auto* child = section->findChild<QWidget*>(QStringLiteral("widget_child"));
        // A folded section shows only its title bar.
        const QWidget* top = section->isUnfolded() ? contents : nullptr;
        QList<QWidget*> captions;
        for (QLabel* label : section->findChildren<QLabel*>())
            if (!label->text().isEmpty() && !label->wordWrap())
                captions << label;
        // Tick boxes the form keeps 20 pixels wide show their tick alone.
        for (QCheckBox* box : section->findChildren<QCheckBox*>())
            if (!box->text().isEmpty() && box->maximumWidth() > 20)
                captions << box;
        for (QWidget* caption : captions) {
            if (!ShownUpTo(caption, contents))
                continue;
            if (!section->isUnfolded() && child->isAncestorOf(caption))
                continue;
            // Nested sections report their own captions.
            MicroFoldWidget* owner = nullptr;
            for (QWidget* w = caption->parentWidget(); w; w = w->parentWidget())
                if ((owner = qobject_cast<MicroFoldWidget*>(w)))
                    break;
            if (owner != section)
                continue;
            const QString text = caption->property("text").toString();
            const QSize hint = caption->sizeHint();
            EXPECT_LE(hint.width(), caption->width())
                << phase << ": \"" << text.toStdString() << "\" is cut on the right";
            // A tick box's hint includes its tick's frame; its text needs a line.
            const int needed =
                qobject_cast<QCheckBox*>(caption) ? caption->fontMetrics().height() : hint.height();
            EXPECT_LE(needed, caption->height())
                << phase << ": \"" << text.toStdString() << "\" is cut in height";
            if (top) {
                EXPECT_EQ(caption->rect(), VisiblePart(caption, top))
                    << phase << ": \"" << text.toStdString() << "\" is hidden by its container";
            }
        }
        // Rows of a laid-out panel: shown siblings never cover each other.
        for (QWidget* parent : section->findChildren<QWidget*>()) {
            if (!parent->layout() || !ShownUpTo(parent, contents) ||
                (!section->isUnfolded() && child->isAncestorOf(parent)))
                continue;
            QList<QWidget*> rows;
            for (int i = 0; i < parent->layout()->count(); ++i) {
                QWidget* w = parent->layout()->itemAt(i)->widget();
                if (w && !w->isHidden() && !w->geometry().isEmpty())
                    rows << w;
            }
            for (int i = 0; i < rows.size(); ++i)
                for (int j = i + 1; j < rows.size(); ++j)
                    EXPECT_FALSE(rows[i]->geometry().intersects(rows[j]->geometry()))
                        << phase << ": " << rows[i]->objectName().toStdString() << " and "
                        << rows[j]->objectName().toStdString() << " of "
                        << parent->objectName().toStdString() << " overlap";
        }
    }
}

// The panels and nested sections in the child area of every unfolded section fit its width, also
// in a section that was folded while the column narrowed to the left column's width.
void ExpectPanelsInsideSections(QWidget* column, QWidget* contents, const std::string& phase)
{
    QApplication::processEvents();
    for (MicroFoldWidget* section : column->findChildren<MicroFoldWidget*>()) {
        if (!ShownUpTo(section, contents) || !section->isUnfolded())
            continue;
        auto* child = section->findChild<QWidget*>(QStringLiteral("widget_child"));
        ASSERT_NE(nullptr, child);
        for (QWidget* inner :
             child->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (inner->isHidden())
                continue;
            EXPECT_LE(inner->geometry().right(), child->rect().right())
                << phase << ": " << inner->objectName().toStdString() << " sticks out of "
                << section->findChild<QLabel*>(QStringLiteral("label_title"))->text().toStdString();
        }
    }
}

// Every shown switch can be brought into the scroll area's view.
void ExpectSwitchesReachable(ModuleParamSettingWidget& column, const std::string& phase)
{
    auto* area = column.findChild<QScrollArea*>(QStringLiteral("scrollArea"));
    ASSERT_NE(nullptr, area);
    QWidget* viewport = area->viewport();
    const int reach =
        viewport->width() +
        (area->horizontalScrollBar()->isVisible() ? area->horizontalScrollBar()->maximum() : 0);
    for (QPushButton* button : column.findChildren<QPushButton*>(QStringLiteral("pBtn_switch"))) {
        if (!button->isVisible())
            continue;
        const QRect inContents(button->mapTo(area->widget(), QPoint()), button->size());
        EXPECT_LE(inContents.right(), reach - 1) << phase << ": a stream switch is out of reach";
    }
}

void Shoot(QWidget* contents, QWidget* bar, const DeviceParam& param, const std::string& name)
{
    const QString keep = qEnvironmentVariable("COLUMN_SHOTS_DIR");
    if (keep.isEmpty())
        return;
    QDir().mkpath(keep);
    const QString base = keep + QStringLiteral("/look_%1_type%2_%3")
                                    .arg(param.devInfo.nId)
                                    .arg(param.devInfo.nType)
                                    .arg(QString::fromStdString(name));
    contents->grab().save(base + QStringLiteral("_all.png"));
    bar->grab().save(base + QStringLiteral("_window.png"));
}

}  // namespace

TEST_P(ColumnLookTest, CaptionsFitAndSwitchesAreReachable)
{
    const uint32_t id = std::get<0>(GetParam());
    const std::string lang = kLooks[std::get<1>(GetParam())].name;
    QTemporaryDir dir;
    SaveSettingWidget::SetConfigurationDirForTests(dir.path());
    {
        QWidget bar;
        bar.resize(kBarWidth, kBarHeight);
        bar.setMaximumWidth(kBarWidth);
        auto* barLayout = new QVBoxLayout(&bar);
        barLayout->setSpacing(0);
        barLayout->setContentsMargins(0, 0, 0, 0);
        auto* tabs = new QTabWidget(&bar);
        tabs->setMinimumWidth(kBarWidth);
        barLayout->addWidget(tabs);
        tabs->addTab(new QWidget, QStringLiteral("DeviceList"));
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setSpacing(0);
        pageLayout->setContentsMargins(0, 0, 5, 0);
        auto* column = new ModuleParamSettingWidget(page);
        pageLayout->addWidget(column);
        tabs->addTab(page, QStringLiteral("ParamSetting"));
        tabs->setCurrentIndex(1);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar, kPatienceMs));
        Translate();

        ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(id));
        const DeviceParam param = Record(id);
        column->slot_update_param(param);
        auto* contents = column->findChild<QWidget*>(QStringLiteral("scrollAreaWidgetContents"));
        ASSERT_NE(nullptr, contents);

        ExpectSwitchesReachable(*column, lang + " folded");
        Click(SectionTitled(column, "Depth Camera"), "pBtn_switch");
        for (const char* title : {"Save Setting", "Trigger", "Depth Camera"}) {
            MicroFoldWidget* section = SectionTitled(column, title);
            ASSERT_NE(nullptr, section);
            if (!section->isUnfolded())
                Click(section, "pBtn_fold");
        }
        column->slot_change_save_fold_visible(param);
        ExpectReadable(column, contents, lang + " depth");
        ExpectPanelsInsideSections(column, contents, lang + " depth");
        ExpectSwitchesReachable(*column, lang + " depth");
        Shoot(contents, &bar, param, lang + "_depth");

        const int type = param.devInfo.nType;
        if (type == 1 || type == 2 || type == 7 || type == 0) {
            Click(SectionTitled(column, "Depth Camera"), "pBtn_switch");
            Click(SectionTitled(column, "RGB Camera"), "pBtn_switch");
            Click(SectionTitled(column, "RGB Camera"), "pBtn_fold");
            if (type == 0)
                Click(SectionTitled(column, "RGBDAI Fusion"), "pBtn_fold");
            ExpectReadable(column, contents, lang + " rgb");
            ExpectPanelsInsideSections(column, contents, lang + " rgb");
            ExpectSwitchesReachable(*column, lang + " rgb");
            Shoot(contents, &bar, param, lang + "_rgb");
            Click(SectionTitled(column, "RGBD Fusion"), "pBtn_switch");
            Click(SectionTitled(column, "RGBD Fusion"), "pBtn_fold");
            ExpectReadable(column, contents, lang + " rgbd");
            ExpectPanelsInsideSections(column, contents, lang + " rgbd");
            ExpectSwitchesReachable(*column, lang + " rgbd");
            Shoot(contents, &bar, param, lang + "_rgbd");
        }
        m_control->StopStreaming(id);
    }
    SaveSettingWidget::SetConfigurationDirForTests(QString());
}

INSTANTIATE_TEST_SUITE_P(DevicesAndLanguages, ColumnLookTest,
                         ::testing::Combine(::testing::Values(kType7, kType1, kType5, kTypeUnknown),
                                            ::testing::Values(0, 1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<uint32_t, int>>& info) {
                             return "Device" + std::to_string(std::get<0>(info.param)) + "_" +
                                    kLooks[std::get<1>(info.param)].name;
                         });
