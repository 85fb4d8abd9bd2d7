// MicroParamCard: one filter of the card list (FilterCardAddWidget): its name and a close button.
//
// The card list owns its cards, gives each its chain position (index) and filter type, and
// listens to sig_widget_closed. GUI thread only.
#pragma once

#include <memory>

#include <QString>
#include <QWidget>

namespace Ui {
class MicroParamCard;
}

class MicroParamCard : public QWidget {
    Q_OBJECT

public:
    explicit MicroParamCard(QWidget* parent = nullptr);
    ~MicroParamCard() override;

    // Shows `text` translated in this class's context and keeps it for a language change.
    void SetText(const QString& text);
    QString GetText() const { return m_strText; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }
    int GetIndex() const { return m_nIndex; }
    void SetType(int nType) { m_nType = nType; }
    int GetType() const { return m_nType; }

    // Emits sig_widget_closed(index, false) and closes the card: the filter stays on the device.
    void CloseWithoutClear();

signals:
    // The card closes; bClear: delete the filter at `nIndex` from the device.
    void sig_widget_closed(int nIndex, bool bClear);

public slots:
    // The close button: emits sig_widget_closed(index, true), then closes the card.
    void on_pushButton_clicked();

protected:
    bool event(QEvent* e) override;

private:
    int m_nIndex = 0;
    int m_nType = 0;
    std::unique_ptr<Ui::MicroParamCard> ui;
    QString m_strText;
};
