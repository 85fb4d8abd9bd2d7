// Not a check: saves pictures of the settings panels, filled from simulated cameras, for a person
// to look at. Run with --gtest_also_run_disabled_tests and TAVIROLUMENA_SHOTS_DIR set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include <memory>

#include "AppStartup.h"
#include "ApplyStyleSheet.h"
#include "FilterCardAddWidget.h"
#include "FilterParamInfoList.h"
#include "FilterParamValueSetting.h"
#include "FilterSettingWidget.h"
#include "ParameterSettingWidget.h"
#include "SaveSettingWidget.h"
#include "SettingPanelTestSupport.h"

using namespace panel_test;

// Builds each settings panel from simulated camera values and grabs it to a PNG in the directory
// named by TAVIROLUMENA_SHOTS_DIR. The viewer's font and style sheet are applied first so the
// pictures match the running program, and both are undone at the end. A local lambda shows a
// widget, waits for it to be exposed, flushes pending layout and saves the grab. The depth, RGBD,
// RGB and filter panels are drawn once for each of the two device types, and then the three save
// pages, the filter cards and the filter editor are drawn once.
class PanelShots : public PanelTest {};

TEST_F(PanelShots, DISABLED_SavePictures)
{
    const QString dir = qEnvironmentVariable("TAVIROLUMENA_SHOTS_DIR");
    // With the variable unset the test is skipped before anything is created or any global font or
    // style is changed; mkpath also builds missing parent directories.
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVIROLUMENA_SHOTS_DIR is not set";
    QDir().mkpath(dir);
    // As the viewer starts: its font, then its style sheet.
    const QFont oldFont = QApplication::font();
    QApplication::setFont(ApplicationFont());
    ApplyStyleSheet(QStringLiteral(":/QSS/QSS/stylesheet.qss"));
    // The name serves both as the file stem and as the message on a failed expectation, so a bad
    // picture can be traced to its file.
    auto save = [&](QWidget* w, const char* name) {
        w->show();
        // Laid out as on screen: exposed, and the posted layout requests run before the grab.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w, kPatienceMs)) << name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_TRUE(w->grab().save(dir + "/" + name + ".png")) << name;
    };

    for (uint32_t id : {kType1, kType7}) {
        const DeviceParam p = OpenCurrent(id);
        // Only two ids are looped over, so any id other than kType1 is labelled "_type7".
        const std::string suffix = id == kType1 ? "_type1" : "_type7";
        ParameterSettingWidget depth(nullptr);
        depth.setObjectName("DepthParameter");
        depth.setMappingModeVisible(false);
        depth.setFixedSize(350, 220);
        depth.setFrameRateVisible(p.bFrameRateEnabled);
        depth.setIntegralTimeRange(p.nIntegralTimeMin, p.nIntegralTimeMax, p.nIntegralTime);
        depth.setDistanceMinRange(p.nMeasureRangeMin, p.nMeasureRangeMax, p.nUserRangeMin);
        depth.setDistanceMaxRange(p.nMeasureRangeMin, p.nMeasureRangeMax, p.nUserRangeMax);
        // The at() call throws if the device reports no resolutions of this kind, which ends the
        // test.
        depth.setResolutionList(p.mapSupportedResolutions.at(RESOLUTION_KIND_DEPTH));
        depth.setFrameRateValue(p.nFrameRate);
        // The c_str() pointer comes from a temporary string that lives until the end of this
        // statement, which lasts long enough for the save call.
        save(&depth, ("parameter_depth" + suffix).c_str());

        ParameterSettingWidget rgbd(nullptr);
        rgbd.setObjectName("RgbdParameter");
        rgbd.setRangeRowsVisible(false);
        rgbd.setFixedSize(265, 120);
        rgbd.setResolutionList(p.mapSupportedResolutions.at(RESOLUTION_KIND_RGBD));
        save(&rgbd, ("parameter_rgbd" + suffix).c_str());

        ParameterSettingWidget rgb(nullptr);
        rgb.setObjectName("RgbParameter");
        rgb.setFixedSize(494, 33);
        rgb.setResolutionList(p.mapSupportedResolutions.at(RESOLUTION_KIND_RGB));
        save(&rgb, ("parameter_rgb" + suffix).c_str());

        FilterSettingWidget filter(nullptr);
        filter.setFixedSize(310, 335);
        filter.SetFilterState(p.bFilterOn, p.bFlip, p.bMirror);
        filter.SetFilterParamInfo(MakeFilterParamInfoList(p.mapFilterParams));
        filter.SetDeviceFilterList(
            std::vector<unsigned int>(p.vecFilterList.begin(), p.vecFilterList.end()));
        // kType7 is shown with the IR filter type and kType1 with the amplitude one.
        filter.SetAmplitudeFilterType(id == kType7 ? FILTER_IR : FILTER_AMPLITUDE);
        save(&filter, ("filter" + suffix).c_str());
        // Any value, even an empty one, turns on logging of each filter child's position, size and
        // minimum height.
        if (qEnvironmentVariableIsSet("SHOTS_GEOMETRY"))
            for (QWidget* w : filter.findChildren<QWidget*>())
                qInfo("%s %d,%d %dx%d min %d", qPrintable(w->objectName()), w->x(), w->y(),
                      w->width(), w->height(), w->minimumHeight());
    }

    const char* kinds[] = {"DEPTH", "RGB", "RGBD"};
    // The page index picks the matching entry in kinds, so both arrays must keep the same order.
    for (int page = 0; page < 3; ++page) {
        SaveSettingWidget saveOptions(nullptr);
        saveOptions.setPageType(page);
        saveOptions.setProperty("graphType", kinds[page]);
        saveOptions.setFixedWidth(350);
        save(&saveOptions, (std::string("save_") + kinds[page]).c_str());
    }

    FilterCardAddWidget cards(nullptr);
    cards.SetFilterList(
        {{"MEDIAN", FILTER_MEDIAN}, {"EDGE", FILTER_EDGE}, {"SPECKLE", FILTER_SPECKLE}});
    cards.SetFilterCards({1, 3, 4});
    save(&cards, "filter_cards");

    FilterParamValueSetting editor(nullptr);
    editor.SetFilterParamList(MakeFilterParamInfoList(Record(kType7).mapFilterParams));
    save(&editor, "filter_editor");
    // Resetting the global style sheet and font keeps later tests in the same process from
    // inheriting the viewer's look.
    qApp->setStyleSheet(QString());
    QApplication::setFont(oldFont);
}
