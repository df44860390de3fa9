/*
 * Paints the bar and places its children by hand instead of with a layout. relayout() works out
 * the positions from the bar's width, from which children are hidden and from their size hints, so
 * whatever changes one of these has to call it afterwards. m_titleWidget is what stands in the
 * centre: the plain label m_title, or a widget put in its place. The label holds the title text in
 * both cases.
 */
#include "ui/kit/app_bar.h"

#include "ui/kit/theme.h"

#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int edge = 4;
constexpr int buttonSide = 48;

QToolButton *barButton(QWidget *parent, Icon icon, const QString &toolTip)
{
    auto *button = new QToolButton(parent);
    button->setIcon(makeIcon(icon, Qt::white));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(toolTip);
    // The button shows only an icon, so screen readers get their text from here.
    button->setAccessibleName(toolTip);
    button->setFixedSize(buttonSide, buttonSide);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

} // namespace

// m_titleWidget starts out as m_title, which relies on m_title being declared before it in the
// class.
AppBar::AppBar(QWidget *parent)
    : QWidget(parent)
    , m_back(barButton(this, Icon::arrowBack, QStringLiteral("Back")))
    , m_title(new QLabel(this))
    , m_titleWidget(m_title)
    , m_mark(new QLabel(this))
{
    setRole(this, role::appBar);
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setRole(m_title, role::appBarTitle);
    m_title->setTextFormat(Qt::PlainText); // titles carry user data such as template names
    m_title->setAlignment(Qt::AlignCenter);
    // Esc leaves as well; Alt+Left is the key that back buttons name elsewhere.
    m_back->setToolTip(QStringLiteral("Back (%1)")
                           .arg(QKeySequence(Qt::ALT | Qt::Key_Left).toString(QKeySequence::NativeText)));
    m_back->hide();
    m_mark->setObjectName(QStringLiteral("appBarMark"));
    m_mark->setTextFormat(Qt::PlainText);
    m_mark->setFont(appFont(11.5, 600));
    m_mark->setStyleSheet(
        QStringLiteral("color: white; background: %1; border-radius: 10px; padding: 2px 9px;")
            .arg(palette::issueOrange.name()));
    m_mark->hide();
    connect(m_back, &QToolButton::clicked, this, &AppBar::backRequested);
}

void AppBar::setTitle(const QString &title)
{
    m_title->setText(title);
    if (m_titleWidget != m_title) {
        delete m_titleWidget;
        m_titleWidget = m_title;
        m_title->show();
    }
    relayout();
}

QString AppBar::title() const
{
    return m_title->text();
}

void AppBar::setTitleWidget(QWidget *widget)
{
    if (m_titleWidget != m_title)
        delete m_titleWidget;
    // Hidden, not deleted: title() reads this label whatever widget stands in the centre.
    m_title->hide();
    m_titleWidget = widget;
    widget->setParent(this);
    // setParent() hides the widget it moves, so show() has to follow.
    widget->show();
    relayout();
}

void AppBar::setTitle(const QString &title, const QString &subtitle)
{
    if (m_subtitle == nullptr) {
        // Made without a parent; setTitleWidget() below takes it into the bar.
        auto *block = new QWidget;
        auto *layout = new QVBoxLayout(block);
        layout->setContentsMargins(0, 6, 0, 6);
        layout->setSpacing(0);
        auto *top = new QLabel(block);
        top->setFont(appFont(17, 600));
        top->setTextFormat(Qt::PlainText);
        top->setAlignment(Qt::AlignCenter);
        top->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        m_subtitle = new QLabel(block);
        m_subtitle->setFont(appFont(12));
        m_subtitle->setTextFormat(Qt::PlainText);
        m_subtitle->setAlignment(Qt::AlignCenter);
        m_subtitle->setStyleSheet(
            QStringLiteral("color: rgba(255, 255, 255, 200); background: transparent;"));
        // The order of the items matters: the title label is looked up as item 1, right after this
        // stretch. The two equal stretches keep the text centred vertically, with or without the
        // second line.
        layout->addStretch(1);
        layout->addWidget(top);
        layout->addWidget(m_subtitle);
        layout->addStretch(1);
        setTitleWidget(block);
    }
    auto *top = static_cast<QLabel *>(m_titleWidget->layout()->itemAt(1)->widget());
    top->setText(title);
    // The hidden plain label gets the title too, so that title() gives the same answer for both
    // forms.
    m_title->setText(title);
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    relayout();
}

QString AppBar::subtitle() const
{
    return m_subtitle != nullptr ? m_subtitle->text() : QString();
}

void AppBar::setBackVisible(bool visible)
{
    m_back->setVisible(visible);
    relayout();
}

QToolButton *AppBar::addAction(Icon icon, const QString &toolTip)
{
    QToolButton *button = barButton(this, icon, toolTip);
    m_actions.append(button);
    // A child added to a bar that is already on screen stays hidden until it is shown.
    button->show();
    relayout();
    return button;
}

void AppBar::clearActions()
{
    // The buttons are deleted at once, so pointers returned by addAction() end here. The list is
    // emptied before relayout(), which walks over it.
    qDeleteAll(m_actions);
    m_actions.clear();
    relayout();
}

void AppBar::setMark(const QString &text)
{
    m_mark->setText(text);
    m_mark->setAccessibleName(text);
    m_mark->setVisible(!text.isEmpty());
    relayout();
}

QString AppBar::mark() const
{
    return m_mark->isHidden() ? QString() : m_mark->text();
}

void AppBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void AppBar::paintEvent(QPaintEvent *)
{
    // Lets the style sheet paint the navy background of this plain QWidget subclass.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void AppBar::relayout()
{
    const int top = (height - buttonSide) / 2;
    // isHidden() rather than isVisible(): a button shown while the bar is not yet on screen counts
    // too, so room is kept for it. The leading part ends at 52 with the back button and at 4
    // without.
    const int leadingEnd = !m_back->isHidden() ? edge + buttonSide : edge;
    if (!m_back->isHidden())
        m_back->move(edge, top);
    int x = width() - edge;
    // Goes from the last button to the first, so that the first one added ends up leftmost. In a
    // bar 400 wide, two buttons land at 348 and 300.
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it) {
        x -= buttonSide;
        (*it)->move(x, top);
    }
    if (!m_mark->isHidden()) {
        const QSize size = m_mark->sizeHint();
        // The 6 is the gap between the mark and what follows it.
        x -= size.width() + 6;
        m_mark->setGeometry(x, (height - size.height()) / 2, size.width(), size.height());
    }
    const int trailingStart = x;
    // Centred in the whole bar while it fits between the buttons; pushed aside otherwise.
    const int side = std::max(leadingEnd, width() - trailingStart) + 8;
    // The wider side is reserved on both sides, which keeps the title centred in the bar. With a
    // width of 400, the back button and two actions, the sides need 52 and 100, so side is 108 and
    // the title gets 184.
    int titleWidth = std::max(0, width() - 2 * side);
    int titleX = side;
    const int wanted = m_titleWidget->sizeHint().width();
    // A title that wants more gives up the centring and takes all the room between the two ends:
    // in the same bar it starts at 60 and gets 232.
    if (wanted > titleWidth) {
        titleX = leadingEnd + 8;
        // Stops at 0, as in a very narrow bar the two ends can meet or overlap.
        titleWidth = std::max(0, trailingStart - 8 - titleX);
    }
    m_titleWidget->setGeometry(titleX, 0, titleWidth, height);
}
