// The filter card list and the filter parameter editor on the simulated camera.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

#include <memory>

#include "FilterCardAddWidget.h"
#include "FilterParamInfoList.h"
#include "FilterParamValueSetting.h"
#include "MicroParamCard.h"
#include "SettingPanelTestSupport.h"

using namespace panel_test;

// Opens kType1 as the current device, then shows a card list whose combo offers MEDIAN, EDGE and
// SPECKLE in that order.
class FilterCardTest : public PanelTest {
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        OpenCurrent(kType1);  // camera chain 2, 1, 3, 4, 8
        // The fixture owns the widget, so TearDown can destroy it before the panel fixture shuts
        // down.
        m_cards = std::make_unique<FilterCardAddWidget>(nullptr);
        m_cards->SetFilterList(
            {{"MEDIAN", FILTER_MEDIAN}, {"EDGE", FILTER_EDGE}, {"SPECKLE", FILTER_SPECKLE}});
        m_cards->show();
    }
    void TearDown() override
    {
        // The widget is destroyed before PanelTest::TearDown closes the device it talks to.
        m_cards.reset();
        PanelTest::TearDown();
    }

    // Selects a combo entry and presses the add button. With the list from SetUp, index 0 adds
    // MEDIAN, 1 EDGE and 2 SPECKLE.
    void Add(int comboIndex)
    {
        m_cards->findChild<QComboBox*>(QStringLiteral("comboBox"))->setCurrentIndex(comboIndex);
        QTest::mouseClick(m_cards->findChild<QPushButton*>(QStringLiteral("pushButton")),
                          Qt::LeftButton);
    }
    // The cards a user sees once the event loop has shown what the layout placed.
    std::vector<MicroParamCard*> Cards()
    {
        // Processing events first applies pending show and hide changes, so isVisible matches what
        // the layout placed.
        QCoreApplication::processEvents();
        std::vector<MicroParamCard*> out;
        for (MicroParamCard* card : m_cards->findChildren<MicroParamCard*>())
            if (card->isVisible())
                out.push_back(card);
        // findChildren gives no fixed order, so the cards are sorted by their own index.
        std::sort(out.begin(), out.end(), [](MicroParamCard* a, MicroParamCard* b) {
            return a->GetIndex() < b->GetIndex();
        });
        return out;
    }

    std::unique_ptr<FilterCardAddWidget> m_cards;
};

// Two cards fit on a row. The row signal stays silent for the first two cards and fires once, with
// +30, for the third, and the widget grows by the same 30. Each add sends AddFilter for device 257
// with the filter type: 1, 3 and 4 for MEDIAN, EDGE and SPECKLE.
TEST_F(FilterCardTest, CardsAddFiltersAndGrowARowAtATime)
{
    QSignalSpy rows(m_cards.get(), &FilterCardAddWidget::sig_filter_list_widget_height_changed);
    const int height = m_cards->height();
    Add(0);
    Add(1);
    EXPECT_EQ(0, rows.count());
    Add(2);  // the third card starts a second row
    ASSERT_EQ(1, rows.count());
    // The signal's argument is the change in height, not the new height.
    EXPECT_EQ(30, rows[0][0].toInt());
    EXPECT_EQ(height + 30, m_cards->height());
    EXPECT_EQ(Lines({"AddFilter 257 1", "AddFilter 257 3", "AddFilter 257 4"}),
              CallsOf({"AddFilter"}));
    const std::vector<MicroParamCard*> cards = Cards();
    ASSERT_EQ(3u, cards.size());
    EXPECT_EQ(FILTER_SPECKLE, cards[2]->GetType());
    EXPECT_EQ("SPECKLE", cards[2]->findChild<QLabel*>(QStringLiteral("label"))->text());
}

// A refused AddFilter creates no card and no row signal, and raises one "Error" box.
TEST_F(FilterCardTest, RefusedAddShowsTheBoxAndMakesNoCard)
{
    QSignalSpy rows(m_cards.get(), &FilterCardAddWidget::sig_filter_list_widget_height_changed);
    HVSim_FailNext("AddFilter", kType1, 1, 1);
    Add(0);
    EXPECT_EQ(0, m_cards->CardCount());
    EXPECT_EQ(0, rows.count());
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ("Error", m_dialogs.requests[0].title);
    EXPECT_EQ("Set Filter Failed!", m_dialogs.requests[0].text);
}

// Emptying the camera chain makes card positions equal chain positions, so closing card 1 must
// send DeleteFilter at index 1. The deletes run from index 4 down to 0, which keeps every index
// valid while the five-entry chain shrinks.
TEST_F(FilterCardTest, ClosingACardDeletesItsFilterAndRenumbers)
{
    // Start from an empty camera chain so that card positions are chain positions.
    for (int i = 4; i >= 0; --i)
        ASSERT_EQ(0, m_control->AddOrDeleteFilter(kType1, i, 0, false));
    Add(0);
    Add(1);
    Add(2);
    // The spy is made after the adds, so it counts only the height changes caused by closing
    // cards.
    QSignalSpy rows(m_cards.get(), &FilterCardAddWidget::sig_filter_list_widget_height_changed);
    const int height = m_cards->height();
    HVSim_ClearCallLog();
    QTest::mouseClick(Cards()[1]->findChild<QPushButton*>(QStringLiteral("pushButton")),
                      Qt::LeftButton);
    EXPECT_EQ(Lines({"DeleteFilter 257 1"}), CallsOf({"DeleteFilter"}));
    std::vector<MicroParamCard*> cards = Cards();
    ASSERT_EQ(2u, cards.size());
    EXPECT_EQ(0, cards[0]->GetIndex());
    EXPECT_EQ(1, cards[1]->GetIndex());
    EXPECT_EQ(FILTER_SPECKLE, cards[1]->GetType());
    ASSERT_EQ(1, rows.count());
    EXPECT_EQ(-30, rows[0][0].toInt());
    EXPECT_EQ(height - 30, m_cards->height());

    // A refused deletion keeps the card where it is.
    HVSim_FailNext("DeleteFilter", kType1, 1, 1);
    QTest::mouseClick(cards[1]->findChild<QPushButton*>(QStringLiteral("pushButton")),
                      Qt::LeftButton);
    // qWait(0) runs pending events, so a deferred removal would show before the cards are counted.
    QTest::qWait(0);
    EXPECT_EQ(2u, Cards().size());
    ASSERT_EQ(1u, m_dialogs.requests.size());
    EXPECT_EQ("Set Filter Failed!", m_dialogs.requests[0].text);

    // Closing down to one card keeps one row.
    QTest::mouseClick(Cards()[1]->findChild<QPushButton*>(QStringLiteral("pushButton")),
                      Qt::LeftButton);
    // Closing the last card, down to none, adds no row signal either, so only the earlier
    // three-to-two change was signalled.
    QTest::mouseClick(Cards()[0]->findChild<QPushButton*>(QStringLiteral("pushButton")),
                      Qt::LeftButton);
    EXPECT_EQ(0, m_cards->CardCount());
    EXPECT_EQ(1, rows.count());
    DeviceParam chain;
    chain.devInfo.nId = kType1;
    // Reads the chain back from the camera: all three deletes reached it.
    m_control->ReadFilterList(chain);
    EXPECT_TRUE(chain.vecFilterList.empty());
}

// SetFilterCards rebuilds the cards from a list of types without calling the device. The card
// count follows the list, and the height signal's last value is 60 with three cards.
TEST_F(FilterCardTest, SetFilterCardsReplacesTheCardsWithoutTheDevice)
{
    QSignalSpy heights(m_cards.get(), &FilterCardAddWidget::sig_change_height);
    m_cards->SetFilterCards({1, 3, 4});
    EXPECT_EQ(3, m_cards->CardCount());
    ASSERT_FALSE(heights.isEmpty());
    EXPECT_EQ(60, heights.last()[0].toInt());
    m_cards->SetFilterCards({8});
    EXPECT_EQ(1, m_cards->CardCount());
    EXPECT_TRUE(CallsOf({"AddFilter", "DeleteFilter"}).empty());
}

// A language change must not rename entries supplied by SetFilterList; both the text and the type
// stored as item data stay.
TEST_F(FilterCardTest, LanguageChangeKeepsTheGivenTypeNames)
{
    SendLanguageChange(m_cards.get());
    auto* combo = m_cards->findChild<QComboBox*>(QStringLiteral("comboBox"));
    ASSERT_EQ(3, combo->count());
    EXPECT_EQ("SPECKLE", combo->itemText(2));
    EXPECT_EQ(FILTER_SPECKLE, combo->itemData(2).toInt());
}

// --- filter parameter editor ---------------------------------------------------------------------

class FilterEditorTest : public PanelTest {};

// The combo lists kType1's five filter types, starting with MEDIAN (value 3, two parameters).
// Choosing EDGE loads 150, disables and zeroes the second box and greys label_3, all without
// sending anything. A value equal to the stored one sends nothing. A new value sends
// SetFilterParam with the type, the number of parameters and the values: EDGE is type 3 with 1
// parameter, so 160 gives "257 3 1 160".
TEST_F(FilterEditorTest, ChoosingATypeLoadsItsRangesAndValuesSilently)
{
    const DeviceParam p = OpenCurrent(kType1);
    FilterParamValueSetting editor(nullptr);
    editor.SetFilterParamList(MakeFilterParamInfoList(p.mapFilterParams));
    auto* combo = editor.findChild<QComboBox*>(QStringLiteral("comboBox_filterType"));
    auto* first = editor.findChild<QSpinBox*>(QStringLiteral("spinBox_param1"));
    auto* second = editor.findChild<QSpinBox*>(QStringLiteral("spinBox_param2"));
    ASSERT_EQ(5, combo->count());  // 1, 2, 3, 4, 8
    EXPECT_EQ("MEDIAN", combo->currentText());
    EXPECT_EQ(3, first->value());
    EXPECT_TRUE(second->isEnabled());

    combo->setCurrentIndex(2);  // EDGE: one parameter
    EXPECT_EQ(150, first->value());
    EXPECT_FALSE(second->isEnabled());
    EXPECT_EQ(0, second->value());
    EXPECT_TRUE(
        editor.findChild<QLabel*>(QStringLiteral("label_3"))->styleSheet().contains("grey"));
    EXPECT_TRUE(CallsOf({"SetFilterParam"}).empty());

    first->setValue(150);  // the stored value: nothing sent
    EXPECT_TRUE(CallsOf({"SetFilterParam"}).empty());
    first->setValue(160);
    EXPECT_EQ(Lines({"SetFilterParam 257 3 1 160"}), CallsOf({"SetFilterParam"}));
    FilterParamInfo edge;
    ASSERT_TRUE(editor.GetFilterParamInfo(FILTER_EDGE, &edge));
    EXPECT_EQ(160, edge.params[0].value);
    // FILTER_IR is not among kType1's filters, so the lookup fails.
    EXPECT_FALSE(editor.GetFilterParamInfo(FILTER_IR, &edge));
}

// The median window skips 4. Stepping up from 3 reaches 4, which falls back to 3; that equals the
// stored value, so nothing is sent. Setting 5 sends both MEDIAN values: type 1, two parameters, 5
// and the kept 1.
TEST_F(FilterEditorTest, MedianWindowSkipsFour)
{
    const DeviceParam p = OpenCurrent(kType1);
    FilterParamValueSetting editor(nullptr);
    editor.SetFilterParamList(MakeFilterParamInfoList(p.mapFilterParams));
    auto* first = editor.findChild<QSpinBox*>(QStringLiteral("spinBox_param1"));
    first->stepUp();  // 3 -> 4 -> back to 3: nothing new to send
    EXPECT_EQ(3, first->value());
    EXPECT_TRUE(CallsOf({"SetFilterParam"}).empty());
    first->setValue(5);
    EXPECT_EQ(Lines({"SetFilterParam 257 1 2 5 1"}), CallsOf({"SetFilterParam"}));
}

// Entry names come from the records passed in, and a language change keeps them.
TEST_F(FilterEditorTest, LanguageChangeKeepsTheRecordNames)
{
    FilterParamValueSetting editor(nullptr);
    editor.SetFilterParamList(MakeFilterParamInfoList({{FILTER_TIME, {3.f}}, {FILTER_IR, {64.f}}}));
    SendLanguageChange(&editor);
    auto* combo = editor.findChild<QComboBox*>(QStringLiteral("comboBox_filterType"));
    ASSERT_EQ(2, combo->count());
    EXPECT_EQ("TIME", combo->itemText(0));
    EXPECT_EQ("IR", combo->itemText(1));
}
