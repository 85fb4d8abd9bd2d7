/*
 * A filter card that shows a translatable name and, when it closes, signals its index and whether
 * the filter should be removed, then closes itself.
 */
#include "MicroParamCard.h"

#include "ui_MicroParamCard.h"

#include <QEvent>

MicroParamCard::MicroParamCard(QWidget* parent) : QWidget(parent), ui(new Ui::MicroParamCard)
{
    ui->setupUi(this);
}

MicroParamCard::~MicroParamCard() = default;

void MicroParamCard::SetText(const QString& text)
{
    m_strText = text;
    // The untranslated text is kept, so a language change can translate it again from the source
    // string.
    ui->label->setText(tr(text.toUtf8().constData()));
}

void MicroParamCard::on_pushButton_clicked()
{
    emit sig_widget_closed(m_nIndex, true);
    close();
}

void MicroParamCard::CloseWithoutClear()
{
    emit sig_widget_closed(m_nIndex, false);
    close();
}

bool MicroParamCard::event(QEvent* e)
{
    if (e->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        ui->label->setText(tr(m_strText.toUtf8().constData()));
    }
    return QWidget::event(e);
}
