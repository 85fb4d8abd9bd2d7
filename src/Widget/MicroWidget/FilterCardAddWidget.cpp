/*
 * Keeps the filter cards of the current device and lays them out two per row in the frame's grid.
 * Adding asks DeviceControl to add a filter at the next index and only then creates a card.
 * Closing a card asks it to delete that filter and, on success, removes the card, rebuilds the
 * grid and renumbers the cards from 0. The height follows the row count in steps of kRowHeight,
 * reported through sig_filter_list_widget_height_changed. SetFilterCards and ClearFilterCards
 * replace the whole list without device calls and report through sig_change_height.
 */
#include "FilterCardAddWidget.h"

#include "ui_FilterCardAddWidget.h"

#include <QEvent>
#include <QGridLayout>
#include <QListView>
#include <QTimer>

#include "DeviceControl.h"
#include "DialogSeam.h"
#include "GlobalDefine.h"
#include "MicroParamCard.h"

namespace {
constexpr int kRowHeight = 30;
}

FilterCardAddWidget::FilterCardAddWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::FilterCardAddWidget)
{
    ui->setupUi(this);
    ui->gridLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui->comboBox->setView(new QListView(ui->comboBox));
}

FilterCardAddWidget::~FilterCardAddWidget() = default;

void FilterCardAddWidget::SetFilterList(std::vector<FilterItem> vecItems)
{
    m_vecFilterItems = std::move(vecItems);
    ui->comboBox->clear();
    // Each item's data is its filter type, which on_pushButton_clicked reads back; the name is
    // translated in this widget's context.
    for (const FilterItem& item : m_vecFilterItems)
        ui->comboBox->addItem(tr(item.name.toUtf8().constData()), item.type);
}

int FilterCardAddWidget::rowsNeeded() const
{
    // Two cards per row and at least one row: 0, 1 or 2 cards give 1 row, 3 give (3+1)/2 = 2, and
    // 5 give 3.
    return std::max(1, (m_listCards.size() + 1) / 2);
}

MicroParamCard* FilterCardAddWidget::makeCard(const QString& text, int nType)
{
    // Created without a parent; adding it to the grid reparents it to the frame.
    auto* card = new MicroParamCard(nullptr);
    card->SetText(text);
    card->SetType(nType);
    connect(card, &MicroParamCard::sig_widget_closed, this,
            &FilterCardAddWidget::slot_close_card_widget);
    return card;
}

void FilterCardAddWidget::placeCards(QGridLayout* grid)
{
    for (int i = 0; i < m_listCards.size(); ++i) {
        m_listCards[i]->SetIndex(i);
        // Card i goes to row i/2, column i%2, so card 3 lands in row 1, column 1. SetIndex
        // renumbers the cards, so indices stay 0..n-1 after a removal.
        grid->addWidget(m_listCards[i], i / 2, i % 2);
    }
}

void FilterCardAddWidget::on_pushButton_clicked()
{
    const int type = ui->comboBox->currentData().toInt();
    // The new filter's index is the current card count, placing it after the existing ones.
    const int index = m_listCards.size();
    if (DeviceControl::GetInstance()->AddOrDeleteFilter(static_cast<uint32_t>(g_nCurrentDeviceId),
                                                        index, type, true) != 0) {
        DialogSeam::ShowMessage(QMessageBox::Critical, tr("Error"), tr("Set Filter Failed!"));
        return;
    }
    // The card keeps the untranslated name, so that it follows later language changes.
    const int item = ui->comboBox->currentIndex();
    const QString name = item >= 0 && item < static_cast<int>(m_vecFilterItems.size())
                             ? m_vecFilterItems[size_t(item)].name
                             : ui->comboBox->currentText();
    MicroParamCard* card = makeCard(name, type);
    m_listCards.append(card);
    // Placement needs the frame to already hold a QGridLayout; otherwise the card is listed but
    // not laid out.
    if (auto* grid = qobject_cast<QGridLayout*>(ui->frame->layout()))
        placeCards(grid);

    // The widget grows only when the count enters a new row, for example from 2 to 3 cards; one
    // added card never needs more than one new row.
    const int rows = rowsNeeded();
    if (rows != m_nRowCount) {
        m_nRowCount = rows;
        setFixedHeight(height() + kRowHeight);
        emit sig_filter_list_widget_height_changed(kRowHeight);
    }
}

// With bClear false, the device call and the removal are skipped and only the layout is rebuilt.
void FilterCardAddWidget::slot_close_card_widget(int index, bool bClear)
{
    if (bClear) {
        MicroParamCard* card = nullptr;
        for (MicroParamCard* c : m_listCards) {
            // Found by its index, which placeCards keeps equal to its list position.
            if (c->GetIndex() == index) {
                card = c;
                break;
            }
        }
        if (!card)
            return;
        if (DeviceControl::GetInstance()->AddOrDeleteFilter(
                static_cast<uint32_t>(g_nCurrentDeviceId), card->GetIndex(), card->GetType(),
                false) != 0) {
            // The filter is still on the device: keep its card, shown again once its own close
            // has run.
            DialogSeam::ShowMessage(QMessageBox::Critical, tr("Error"), tr("Set Filter Failed!"));
            QTimer::singleShot(0, card, &QWidget::show);
            return;
        }
        m_listCards.removeOne(card);
        // deleteLater, because this slot runs from the card's own signal.
        card->deleteLater();
    }

    // Deleting a layout does not delete its widgets, so the cards survive and are re-added to the
    // new grid.
    DeleteGridLayout(ui->frame->layout());
    auto* grid = new QGridLayout;
    grid->setContentsMargins(3, 5, 3, 0);
    grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->setHorizontalSpacing(9);
    grid->setVerticalSpacing(9);
    placeCards(grid);
    ui->frame->setLayout(grid);

    const int rows = rowsNeeded();
    // Shrinks by at most one row per call, matching the single card removed.
    if (rows < m_nRowCount) {
        m_nRowCount = rows;
        setFixedHeight(height() - kRowHeight);
        emit sig_filter_list_widget_height_changed(-kRowHeight);
    }
}

void FilterCardAddWidget::DeleteGridLayout(QLayout* layout)
{
    delete layout;
}

void FilterCardAddWidget::SetFilterCards(std::vector<int> vecTypes)
{
    ClearFilterCards();
    for (int type : vecTypes) {
        // A card translates its name in its own context.
        const char* text = type == FILTER_MEDIAN    ? QT_TRANSLATE_NOOP("MicroParamCard", "MEDIAN")
                           : type == FILTER_EDGE    ? QT_TRANSLATE_NOOP("MicroParamCard", "EDGE")
                           : type == FILTER_SPECKLE ? QT_TRANSLATE_NOOP("MicroParamCard", "SPECKLE")
                                                    : "";
        // An unknown type gets an empty name. QT_TRANSLATE_NOOP only marks the strings, and the
        // card translates them later.
        m_listCards.append(makeCard(QString::fromLatin1(text), type));
    }
    if (auto* grid = qobject_cast<QGridLayout*>(ui->frame->layout()))
        placeCards(grid);
    const int rows = rowsNeeded();
    m_nRowCount = rows;
    // The height is the label plus the rows; m_nCardsHeight remembers the cards' part so that
    // ClearFilterCards can take it off again.
    resize(width(), ui->label->height() + kRowHeight * rows);
    m_nCardsHeight = kRowHeight * rows;
    emit sig_change_height(m_nCardsHeight);
}

void FilterCardAddWidget::ClearFilterCards()
{
    // The loops work on a copy, so m_listCards is empty before the cards are deleted later.
    const QList<MicroParamCard*> cards = m_listCards;
    for (MicroParamCard* card : cards)
        card->CloseWithoutClear();
    m_listCards.clear();
    for (MicroParamCard* card : cards)
        card->deleteLater();
    // Takes off the card height set by the last SetFilterCards.
    setFixedHeight(height() - m_nCardsHeight);
    emit sig_change_height(-m_nCardsHeight);
}

bool FilterCardAddWidget::event(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // The form's retranslation renames its placeholder items by position; each item shows
        // its own given name, translated.
        for (int i = 0; i < ui->comboBox->count() && i < static_cast<int>(m_vecFilterItems.size());
             ++i)
            ui->comboBox->setItemText(i, tr(m_vecFilterItems[size_t(i)].name.toUtf8().constData()));
    }
    return QWidget::event(e);
}
