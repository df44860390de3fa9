// The Tab-order pass: the page's stops in reading order whatever order their widgets were made
// in, the window's other stops in their places, and work in proportion to the page's widgets.

#include "ui/kit/focus_order.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What the pass asked of setTabOrder: the links, and the widgets that setTabOrder visits for
// them (back from the linked widget over those without focus, and the children of both).
int links = 0;
qint64 visited = 0;

void countingLink(QWidget *first, QWidget *second)
{
    ++links;
    for (QWidget *w = second->previousInFocusChain(); w->focusPolicy() == Qt::NoFocus;
         w = w->previousInFocusChain())
        ++visited;
    visited += first->children().size() + second->children().size();
    QWidget::setTabOrder(first, second);
}

// A card as a topic's: a Tab stop of its own holding two buttons and a field between labels.
QWidget *card(int number, QList<QWidget *> &stops)
{
    auto *frame = new QFrame;
    frame->setFocusPolicy(Qt::TabFocus);
    auto *layout = new QVBoxLayout(frame);
    auto *answer = new QPushButton(QStringLiteral("Yes %1").arg(number));
    auto *remarks = new QLineEdit;
    auto *photo = new QPushButton(QStringLiteral("Photo %1").arg(number));
    layout->addWidget(new QLabel(QStringLiteral("Topic %1").arg(number)));
    layout->addWidget(answer);
    layout->addWidget(new QLabel(QStringLiteral("Remarks")));
    layout->addWidget(remarks);
    layout->addWidget(new QLabel(QStringLiteral("Photos")));
    layout->addWidget(photo);
    stops += {frame, answer, remarks, photo};
    return frame;
}

// The stops of the Tab chain from the widget on, once round.
QList<QWidget *> tabChainFrom(QWidget *start)
{
    QList<QWidget *> out {start};
    for (QWidget *w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus)
            out.append(w);
    }
    return out;
}

} // namespace

class TestFocusOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageInReadingOrder_data();
    void pageInReadingOrder();
};

void TestFocusOrder::pageInReadingOrder_data()
{
    QTest::addColumn<QString>("made"); // the order the cards were made in
    QTest::newRow("in reading order") << QStringLiteral("reading");
    QTest::newRow("after the foot and the window's last button") << QStringLiteral("late");
    QTest::newRow("in the reverse of reading order") << QStringLiteral("reversed");
}

// A window with a button, the page and another button; the page holds a head button, 300
// cards in a column and a foot button.
void TestFocusOrder::pageInReadingOrder()
{
    QFETCH(QString, made);
    constexpr int cards = 300;
    QWidget window;
    auto *windowLayout = new QVBoxLayout(&window);
    auto *first = new QPushButton(QStringLiteral("Window first"));
    windowLayout->addWidget(first);
    auto *page = new QWidget;
    windowLayout->addWidget(page);
    auto *pageLayout = new QVBoxLayout(page);
    auto *head = new QPushButton(QStringLiteral("Head"));
    pageLayout->addWidget(head);
    auto *column = new QWidget(made == QStringLiteral("late") ? nullptr : page);
    auto *columnLayout = new QVBoxLayout(column);
    auto *foot = new QPushButton(QStringLiteral("Foot"));
    QList<QWidget *> cardStops;
    if (made != QStringLiteral("late")) {
        pageLayout->addWidget(column);
        for (int i = 0; i < cards; ++i)
            columnLayout->addWidget(card(i, cardStops));
    }
    if (made == QStringLiteral("reversed")) {
        // Laid out again last to first: the chain runs from the bottom card up.
        while (columnLayout->count() > 0)
            delete columnLayout->takeAt(0);
        for (qsizetype i = cardStops.size() - 4; i >= 0; i -= 4)
            columnLayout->addWidget(cardStops.at(i));
    }
    pageLayout->addWidget(foot);
    auto *last = new QPushButton(QStringLiteral("Window last"));
    windowLayout->addWidget(last);
    if (made == QStringLiteral("late")) {
        for (int i = 0; i < cards; ++i)
            columnLayout->addWidget(card(i, cardStops));
        pageLayout->insertWidget(1, column);
    }
    window.show();

    QList<QWidget *> readingOrder {first, head};
    if (made == QStringLiteral("reversed")) {
        for (qsizetype i = cardStops.size() - 4; i >= 0; i -= 4)
            readingOrder += cardStops.mid(i, 4);
    } else {
        readingOrder += cardStops;
    }
    readingOrder += {foot, last};
    const QList<QWidget *> all = window.findChildren<QWidget *>();
    const auto withoutFocus = [&all] {
        return std::count_if(all.cbegin(), all.cend(),
                             [](QWidget *w) { return w->focusPolicy() == Qt::NoFocus; });
    };
    const qsizetype labels = withoutFocus();

    links = 0;
    visited = 0;
    orderFocusByLayout(page, &countingLink);
    QCOMPARE(tabChainFrom(first), readingOrder);
    // Linking each stop after the one before costs a walk over every label the stops moved
    // so far left behind: 300 cards made after the foot visit over 500,000 widgets.
    QVERIFY2(visited <= 4 * all.size(), qPrintable(QStringLiteral("%1 widgets visited").arg(visited)));
    // The widgets without focus lent to the pass have none again.
    QCOMPARE(withoutFocus(), labels);

    // Ordered once, the chain needs no link again.
    links = 0;
    orderFocusByLayout(page, &countingLink);
    QCOMPARE(links, 0);
    QCOMPARE(tabChainFrom(first), readingOrder);
}

QTEST_MAIN(TestFocusOrder)
#include "test_focus_order.moc"
