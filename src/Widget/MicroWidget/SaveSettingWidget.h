// SaveSettingWidget: the save options of one save section ("Depth Save Setting", "RGB Save
// Setting", "RGBD Save Setting"): frames per save request, the directory and, for depth and RGB-D,
// which products are saved.
//
// Its contract is configuration.ini (group "saveConfiguration"): frame saving reads the file, never
// the panel. Every change the user makes is written at once, key by key; the panel reloads its
// fields from the file on the bus's CUSTOM_EVENT_READ_USER_CONFIG. The frame key is written only
// for a count the field accepts (0 to 10; 0 saves nothing).
//
// How the column uses it: builds it without a parent, places it with addChildWidget, then
// setPageType(0 depth, 1 RGB, 2 RGB-D) and setProperty("graphType", "DEPTH" / "RGB" / "RGBD").
// Nothing else: the panel hears the bus (void events 1 and 2, with itself as context) and the
// dispatcher (MSG_IR_STATE, MSG_PARAM_TAB_SHOWN; unregistered in the destructor).
// GUI thread only.
#pragma once

#include <memory>

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

#include "IMessageObserver.h"

class QIntValidator;
class QLineEdit;

namespace Ui {
class SaveSettingWidgetClass;
}

class SaveSettingWidget : public QWidget, public IMessageObserver {
    Q_OBJECT
    Q_PROPERTY(GRAPH_TYPE graphType READ graphType WRITE setGraphType)

public:
    enum class GRAPH_TYPE { GRAPH_NULL = 0, DEPTH = 1, RGB = 2, RGBD = 3 };
    Q_ENUM(GRAPH_TYPE)

    explicit SaveSettingWidget(QWidget* parent = nullptr);
    ~SaveSettingWidget() override;

    // 0 depth options, 1 no option row, 2 RGB-D options; other values change nothing.
    void setPageType(int page);

    GRAPH_TYPE graphType() const { return m_graphType; }
    void setGraphType(GRAPH_TYPE type) { m_graphType = type; }  // the page follows setPageType

    // Sets the fields and the boxes whose text equals a listed text (nothing in the viewer
    // calls it).
    void setSaveOptions(int frame, QString path, std::vector<std::pair<QString, bool>> options);

    void OnMessage(int messageType, void* data) override;

    // The directory test of the folder dialog: "X:" plus a separator plus names of ASCII letters,
    // digits, '_', '-', '.' and blanks separated by single '\' or '/', or '/' followed by those
    // characters and '/'. Linear in the length of the path.
    static bool IsEnglishDirectory(const QString& path);

    // Test-only: the directory whose configuration.ini the panels read and write; empty (the
    // default) is the application directory.
    static void SetConfigurationDirForTests(const QString& dir);

protected:
    bool event(QEvent* e) override;

private slots:
    void on_btn_select_clicked();
    void slot_save_user_config();
    void slot_read_user_config();
    void slot_handle_lineEdit_data();
    void slot_handle_lineEdit_textchanged();
    void slot_handle_checkbox_data();

private:
    void writeLineEdit(QLineEdit* edit);
    static QString configurationDir();

    std::unique_ptr<Ui::SaveSettingWidgetClass> ui;
    GRAPH_TYPE m_graphType = GRAPH_TYPE::GRAPH_NULL;
    QIntValidator* m_pValidator = nullptr;  // child of the panel, shared by both line edits
};
