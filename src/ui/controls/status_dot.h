#pragma once

#include "core/topic_status.h"

#include <QWidget>

// The mark of a topic's status, a circle of the given side: answered a filled green circle
// with a white check, issue a heavy orange ring, not answered a grey ring, skipped a grey ring
// with a minus.
class StatusDot : public QWidget
{
    Q_OBJECT
public:
    explicit StatusDot(TopicStatus status, int size = 20, QWidget *parent = nullptr);

    TopicStatus status() const { return m_status; }
    // Repaints only when the status differs.
    void setStatus(TopicStatus status);
    // The name a status is read by: "Answered", "Issue", "Skipped", "Not answered". The mark
    // carries it as its accessible name and description.
    static QString statusName(TopicStatus status);

    // The mark drawn into a square of the given side at the painter's origin.
    static void paintMark(QPainter &painter, TopicStatus status, int size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TopicStatus m_status;
};
