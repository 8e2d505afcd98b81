#pragma once

#include "app/window/Notice.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QMessageBox;
class QStackedWidget;
class QVBoxLayout;

namespace dotwren {

class AppModel;
class BatchModel;
class DropHighlight;
class EmptyBatch;
class LabelGrid;
class PrintBar;
class RedrawCoalescer;
class UserError;

// The pane where the user prints documents of their own: at most one notice, the batch as a grid of
// label previews (or an invitation while it is empty) that accepts dropped files, and the print bar.
class PrintPane : public QWidget {
    Q_OBJECT
public:
    PrintPane(AppModel& model, BatchModel& batch, std::function<void()> chooseFiles, QWidget* parent = nullptr);

    // The notice shown now, if any.
    Notice* notice() const { return m_notice; }
    EmptyBatch* emptyBatch() const { return m_empty; }
    LabelGrid* grid() const { return m_grid; }
    PrintBar* bar() const { return m_bar; }
    // The content shown now: the empty batch or the grid.
    QWidget* content() const;
    DropHighlight* dropHighlight() const { return m_highlight; }
    bool dropTargeted() const;
    // The open "Check the paper first" question, if any.
    QMessageBox* reprintConfirmation() const;

    // The print bar's action: asks first when the last batch stopped part way.
    void print();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct NoticeContent {
        QString title;
        QString message;
        std::optional<Notice::Action> action;
        bool dismissable = false;
    };

    std::optional<NoticeContent> chooseNotice() const;
    std::optional<Notice::Action> recoveryAction(const UserError& error) const;
    void redrawNotice();
    void putNoticeFirstInTabOrder();
    void redrawContent();
    void setDropTargeted(bool targeted);
    void offerDrag(QDragMoveEvent* event);
    void confirmReprint();

    AppModel& m_model;
    BatchModel& m_batch;
    RedrawCoalescer* m_noticeRedraw;
    RedrawCoalescer* m_contentRedraw;
    QVBoxLayout* m_noticeArea;
    Notice* m_notice = nullptr;
    QString m_noticeKey;
    QStackedWidget* m_content;
    EmptyBatch* m_empty;
    LabelGrid* m_grid;
    DropHighlight* m_highlight;
    PrintBar* m_bar;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace dotwren
