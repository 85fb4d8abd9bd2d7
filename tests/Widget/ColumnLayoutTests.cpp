// The column laid out and painted for each simulated camera: sections stack without overlap and
// every unfolded section's panels lie inside it. Set COLUMN_SHOTS_DIR to keep the pictures.
#include "ColumnTestSupport.h"

#include "MicroFoldWidget.h"
#include "ModuleParamSettingWidget.h"
#include "SaveSettingWidget.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

using namespace column_test;

namespace {

// Each instance receives one simulated camera id from the instantiation at the end of the file;
// ColumnFixture gives every test a fresh library, controller and bus.
class ColumnLayoutTest : public ColumnFixture, public ::testing::WithParamInterface<uint32_t> {};

MicroFoldWidget* SectionTitled(QWidget* column, const QString& title)
{
    // Searches every MicroFoldWidget in the column, nested ones included, and returns the first
    // one whose title matches.
    for (MicroFoldWidget* section : column->findChildren<MicroFoldWidget*>()) {
        auto* label = section->findChild<QLabel*>(QStringLiteral("label_title"));
        // The label's grandparent must be the section itself, so a nested section's title label
        // does not also match the outer section that contains it.
        if (label && label->text() == title && label->parentWidget()->parentWidget() == section)
            return section;
    }
    // Returns null when no section shows the title; callers check for it with ASSERT_NE, directly
    // or through Click.
    return nullptr;
}

// Outer sections that are shown follow each other without overlap, and the title bars of the shown
// nested sections of an unfolded section lie inside its child area.
void ExpectStackedWithoutOverlap(ModuleParamSettingWidget& column, const char* phase)
{
    // Lets pending layout and show events run, so the geometry read below is current after the
    // clicks.
    QApplication::processEvents();
    auto* contents = column.findChild<QWidget*>(QStringLiteral("scrollAreaWidgetContents"));
    ASSERT_NE(nullptr, contents);
    QList<QWidget*> shown;
    // children() includes non-widget objects such as the layout; qobject_cast drops those, so only
    // direct child widgets of the contents, the outer sections, are compared.
    for (QObject* child : contents->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && widget->isVisible())
            shown << widget;
    }
    // Sorting by y makes each widget's only possible overlap with the next one in the list, so
    // comparing neighbours is enough.
    std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    // geometry().bottom() is y + height - 1, so a widget at y 0 with height 40 has bottom 39 and
    // passes when the next widget starts at y 40.
    for (int i = 1; i < shown.size(); ++i)
        EXPECT_LE(shown[i - 1]->geometry().bottom(), shown[i]->y())
            << phase << ": " << shown[i - 1]->metaObject()->className() << " overlaps the next";
    for (MicroFoldWidget* section : column.findChildren<MicroFoldWidget*>()) {
        // Hidden or folded sections are skipped, because their child area is not laid out on
        // screen.
        if (!section->isVisible() || !section->isUnfolded())
            continue;
        auto* child = section->findChild<QWidget*>(QStringLiteral("widget_child"));
        // Only direct children are taken, so each nesting level is checked against its own child
        // area.
        for (MicroFoldWidget* inner :
             child->findChildren<MicroFoldWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (inner->isVisible()) {
                // The RGB parameter section is meant to show only its first row, so only the
                // title bars of nested sections must lie fully inside.
                EXPECT_LE(inner->y() + inner->titleHeight(), child->height())
                    << phase << ": "
                    << inner->findChild<QLabel*>(QStringLiteral("label_title"))
                           ->text()
                           .toStdString()
                    << " is cut off";
            }
        }
    }
}

void Shoot(ModuleParamSettingWidget& column, const DeviceParam& param, const char* phase)
{
    // grab() renders the column even where it lies beyond the screen, so the 2400-pixel height is
    // captured in full.
    const QImage shot = column.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QString keep = qEnvironmentVariable("COLUMN_SHOTS_DIR");
    if (keep.isEmpty())
        return;
    QDir().mkpath(keep);
    // The name is built from the id, the type and the phase, giving one picture per camera and
    // phase.
    shot.save(keep + QStringLiteral("/column_%1_type%2_%3.png")
                         .arg(param.devInfo.nId)
                         .arg(param.devInfo.nType)
                         .arg(QString::fromLatin1(phase)));
}

void Click(MicroFoldWidget* section, const char* button)
{
    // A failed ASSERT returns from this helper only; the test goes on to its next step.
    ASSERT_NE(nullptr, section);
    QTest::mouseClick(section->findChild<QPushButton*>(QString::fromLatin1(button)),
                      Qt::LeftButton);
}

}  // namespace

TEST_P(ColumnLayoutTest, SectionsStackWithoutOverlap)
{
    const uint32_t id = GetParam();
    // Saved settings go to a temporary directory for the life of the test; the setting is cleared
    // only after the inner block has destroyed the column.
    QTemporaryDir dir;
    SaveSettingWidget::SetConfigurationDirForTests(dir.path());
    {
        ModuleParamSettingWidget column;
        // The height is large enough for every section to be unfolded at once without the scroll
        // area clipping them.
        column.resize(400, 2400);
        // The column is shown before it is filled, because isVisible() in the checks is false for
        // any widget whose window is not shown.
        column.show();
        ASSERT_EQ(EC_SUCCESS, m_control->OpenDevice(id));
        DeviceParam param = Record(id);
        column.slot_update_param(param);
        // Depth streaming with every outer section unfolded: the tallest the column gets.
        QTest::mouseClick(SectionTitled(&column, QStringLiteral("Depth Camera"))
                              ->findChild<QPushButton*>(QStringLiteral("pBtn_switch")),
                          Qt::LeftButton);
        for (const char* title : {"Save Setting", "Trigger", "Depth Camera"}) {
            MicroFoldWidget* section = SectionTitled(&column, QString::fromLatin1(title));
            ASSERT_NE(nullptr, section);
            // The fold button toggles, so it is pressed only on folded sections; pressing it on an
            // unfolded one would fold it.
            if (!section->isUnfolded())
                QTest::mouseClick(section->findChild<QPushButton*>(QStringLiteral("pBtn_fold")),
                                  Qt::LeftButton);
        }
        column.slot_change_save_fold_visible(param);
        ExpectStackedWithoutOverlap(column, "depth");
        Shoot(column, param, "depth");

        // The colour sections: RGB on and unfolded (and the AI section of unknown types), then
        // the RGB-D stream.
        const int type = param.devInfo.nType;
        // Only these device types get the colour phases; in the instantiated set, the type 5
        // camera stops after the depth phase.
        if (type == 1 || type == 2 || type == 7 || type == 0) {
            // The depth switch is pressed a second time before the RGB switch, and the RGB section
            // is then unfolded, so its panels are laid out for the checks.
            Click(SectionTitled(&column, QStringLiteral("Depth Camera")), "pBtn_switch");
            Click(SectionTitled(&column, QStringLiteral("RGB Camera")), "pBtn_switch");
            Click(SectionTitled(&column, QStringLiteral("RGB Camera")), "pBtn_fold");
            if (type == 0)
                Click(SectionTitled(&column, QStringLiteral("RGBDAI Fusion")), "pBtn_fold");
            ExpectStackedWithoutOverlap(column, "rgb");
            Shoot(column, param, "rgb");
            Click(SectionTitled(&column, QStringLiteral("RGBD Fusion")), "pBtn_switch");
            Click(SectionTitled(&column, QStringLiteral("RGBD Fusion")), "pBtn_fold");
            ExpectStackedWithoutOverlap(column, "rgbd");
            Shoot(column, param, "rgbd");
        }
        // The stream is stopped while the column still exists, before the block closes.
        m_control->StopStreaming(id);
    }
    SaveSettingWidget::SetConfigurationDirForTests(QString());
}

INSTANTIATE_TEST_SUITE_P(Devices, ColumnLayoutTest,
                         ::testing::Values(kType7, kType1, kType5, kTypeUnknown),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                             // Each instance is named "Device" followed by the camera id in
                             // decimal, so a failure names its camera.
                             return "Device" + std::to_string(info.param);
                         });
