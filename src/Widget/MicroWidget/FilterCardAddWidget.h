// FilterCardAddWidget: the device's filter chain as a list of cards (MicroParamCard), with a
// combo box of filter types and an add button. Adding a card adds the filter to the current
// device (g_nCurrentDeviceId); closing a card deletes the filter at the card's chain position.
// Cards stand two to a row; the widget grows and shrinks by 30 pixels per row.
//
// How it is used: FilterSettingWidget owns exactly one, fills its types with SetFilterList and
// re-emits its two height signals; it never shows it or puts it into a layout, so in the running
// viewer the filter panel's own check boxes edit the chain. GUI thread only.
#pragma once

#include <memory>

#include <QList>
#include <QWidget>

#include <vector>

#include "SettingTypes.h"

class MicroParamCard;
class QGridLayout;
class QLayout;

namespace Ui {
class FilterCardAddWidget;
}

class FilterCardAddWidget : public QWidget {
    Q_OBJECT

public:
    explicit FilterCardAddWidget(QWidget* parent = nullptr);
    ~FilterCardAddWidget() override;

    // The filter types offered for adding (names shown translated in this class's context, type
    // codes as item data). A new card keeps the untranslated name and translates it itself.
    void SetFilterList(std::vector<FilterItem> vecItems);
    // Replaces the cards by one per type code, without touching the device.
    void SetFilterCards(std::vector<int> vecTypes);
    // Closes every card without touching the device.
    void ClearFilterCards();
    void DeleteGridLayout(QLayout* layout);

    int CardCount() const { return m_listCards.size(); }

signals:
    void sig_filter_list_changed(int nIndex, int nTypeIndex, bool bAdd);  // never emitted
    void sig_filter_list_widget_height_changed(int nDelta);  // +30 or -30: a card row came or went
    void sig_change_height(int nHeight);  // the height the cards add (negative: remove)

public slots:
    // The add button: adds the chosen filter to the device; a refusal shows "Set Filter Failed!".
    void on_pushButton_clicked();
    // A card closed. bClear: delete its filter from the device; a refusal shows
    // "Set Filter Failed!" and the card stays.
    void slot_close_card_widget(int index, bool bClear);

protected:
    bool event(QEvent* e) override;

private:
    MicroParamCard* makeCard(const QString& text, int nType);
    void placeCards(QGridLayout* grid);  // renumbers from 0 and places at (i / 2, i % 2)
    int rowsNeeded() const;

    std::unique_ptr<Ui::FilterCardAddWidget> ui;
    QList<MicroParamCard*> m_listCards;  // chain order; a card's position is its index
    int m_nRowCount = 1;
    int m_nCardsHeight = 0;
    std::vector<FilterItem> m_vecFilterItems;  // names re-applied after a retranslation
};
